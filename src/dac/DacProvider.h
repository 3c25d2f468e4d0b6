#pragma once
#include "core/Object.h"
#include "dac/DacMetaTable.h"
#include "dac/DacTypes.h"
#include "dac/SqliteDatabase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDacConnection;
class TDacParams;

// A statement with parameters that the provider runs itself instead of
// SQLite, with the same result (see TDacProviderConnection::PrepareDirect).
class TDacDirectStatement {
public:
    virtual ~TDacDirectStatement() = default;
    // Runs the statement with the parameters' values, bound as SQLite would
    // bind them (BoundParamValue); returns the rows affected.
    virtual std::int64_t Execute(const TDacParams& params) = 0;
};

// What a connection hands to its provider on connect.
struct TDacConnectParams {
    std::string Database;
    std::string Server;
    int Port = 0;
    std::string Username;
    std::string Password;
    TDacOptions SpecificOptions; // provider options, names ignore case
};

// How a result column is described to the data sets.
struct TDacColumnDesc {
    std::string Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
    std::string TableName;  // origin table ("" for expressions)
    std::string OriginName; // origin column ("" for expressions)
    std::string DeclType;   // declared type of the origin column
};

// The rows of a plain read of one table ("select a, b from t") that a
// provider serves itself instead of SQLite, with the columns SQLite
// describes and the values it would give (see TDacProviderConnection::OpenDirect).
class TDacDirectCursor {
public:
    virtual ~TDacDirectCursor() = default;
    virtual const std::vector<TDacColumnDesc>& Columns() const = 0;
    // Moves to the next row (the first at the first call); false after the last.
    virtual bool Next() = 0;
    // A cell of the current row, valid until Next.
    virtual TDacValueView Cell(int col) const = 0;
    virtual std::int64_t RowId() const = 0;
};

// The live side of a provider: owns the in-memory SQLite database and may take
// statements before SQLite sees them. TDacConnection creates one per Connect
// and frees it on Disconnect. The defaults serve a plain SQLite database.
class TDacProviderConnection {
public:
    virtual ~TDacProviderConnection() = default;

    // Opens whatever the provider serves and the SQLite database. The default
    // opens `Database` as an SQLite file name (":memory:" when empty).
    virtual void Connect(const TDacConnectParams& params);
    // The parameters of the current connect (set before Connect is called).
    const TDacConnectParams& ConnectParams() const { return FConnectParams; }
    void SetConnectParams(const TDacConnectParams& params) { FConnectParams = params; }
    // Closes SQLite (the default). The connection has closed every data set
    // before. An override closes SQLite first (FSqlite.Close(), or this base
    // call) and frees its own objects after: closing SQLite disconnects the
    // virtual tables, whose objects may still refer to them.
    virtual void Disconnect();
    TSqliteDatabase& Sqlite() { return FSqlite; }

    // Statements the provider runs itself (the DBF-only statements): when
    // IsOwnStatement accepts a text, it is never prepared by SQLite; running it
    // calls ExecuteOwnStatement, which sets `rowsAffected`.
    virtual bool IsOwnStatement(const std::string& sql);
    virtual void ExecuteOwnStatement(const std::string& sql, std::int64_t& rowsAffected);
    // A statement the provider can run faster itself than through SQLite,
    // with the same effect (the parameters are those of `sql`); nullptr (the
    // default) leaves it to SQLite. Called once per prepare.
    virtual std::unique_ptr<TDacDirectStatement> PrepareDirect(const std::string& sql,
                                                               const TDacParams& params) {
        (void)sql;
        (void)params;
        return nullptr;
    }
    // A forward-only read without parameters that the provider serves
    // faster itself, with the same columns and rows; nullptr (the default)
    // leaves it to SQLite. Called at each open.
    virtual std::unique_ptr<TDacDirectCursor> OpenDirect(const std::string& sql) {
        (void)sql;
        return nullptr;
    }
    // The text SQLite prepares for `sql` (dialect translation); may raise, for
    // example to refuse writes. Called once per prepare.
    virtual std::string TranslateSql(const std::string& sql);
    // Called right before SQLite prepares (declare virtual tables not yet declared).
    virtual void BeforePrepare() {}

    // Transactions; the defaults run BEGIN / COMMIT / ROLLBACK.
    virtual void StartTransaction();
    virtual void Commit();
    virtual void Rollback();
    // A run of writes has ended (all its rows committed): work the provider
    // put off while the rows came is done now. Returns lines worth telling
    // the user (what was repaired on the way); nothing in the default.
    virtual std::vector<std::string> FinishWrites() { return {}; }

    virtual std::string ServerVersion() const; // default: SQLite's version
    virtual std::string ClientVersion() const;

    // Metadata of `kind` with restrictions by name. The default answers from
    // SQLite's own catalogue (tables, views, pragma table_info/index_list/...).
    virtual TDacMetaTable GetMetaData(const std::string& kind, const TDacOptions& restrictions);

    // Describes result column `col` of a prepared statement. The default maps
    // the declared type (FieldTypeFromDeclType); expressions get ftUnknown and
    // are typed from their first value by the data set.
    virtual void DescribeColumn(const TSqliteStatement& stmt, int col, TDacColumnDesc& desc);

    // The row count of `sql` when the provider knows it without running it
    // (for example a plain table select); -1 otherwise.
    virtual std::int64_t KnownRecordCount(const std::string& sql);

    // The code page a table's text is stored in, for a provider that stores
    // text in one (Windows code page number, 65001 for UTF-8); 0 when text
    // keeps every character (the default) or the table is not known.
    virtual int TableCodePage(const std::string& table) {
        (void)table;
        return 0;
    }

    // Cached updates are refused with this message when not empty.
    virtual std::string ReadOnlyMessage() const { return {}; }

protected:
    TSqliteDatabase FSqlite;
    TDacConnectParams FConnectParams;
};

// A provider as registered by name ("Access", "DBF"). Created by name through
// TRttiUtil as well ("DBFDacProvider.TDBFDacProvider"), so it is a TObject.
class TDacProvider : public TObject {
public:
    virtual std::string GetProviderName() const = 0;
    virtual std::unique_ptr<TDacProviderConnection> CreateConnection() = 0;

    // Capabilities as a connect dialog would ask them.
    virtual bool IsServerSupported() const { return false; }
    virtual bool IsDatabaseSupported() const { return true; }
    virtual bool IsPortSupported() const { return false; }
    virtual bool IsInOutParamSupported() const { return false; }
    virtual bool IsPoolingSupported() const { return false; }
    // Specific options with their default values.
    virtual TDacOptions DefaultSpecificOptions() const { return {}; }
};

// The process-wide provider registry: provider name (ignoring case) to a
// function that makes the provider.
class TDacProviders {
public:
    using TFactory = std::function<std::unique_ptr<TDacProvider>()>;

    static void Register(const std::string& name, TFactory factory);
    template <class T> static void Register(const std::string& name) {
        Register(name, [] { return std::unique_ptr<TDacProvider>(new T()); });
    }
    static void Unregister(const std::string& name);
    static bool IsRegistered(const std::string& name);
    static std::vector<std::string> Names();
    // Raises EDacError "Provider \"<name>\" is not registered" for an unknown name.
    static std::unique_ptr<TDacProvider> Create(const std::string& name);
};

} // namespace velmora
