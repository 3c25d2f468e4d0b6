#pragma once
#include "core/DBNames.h"
#include "core/RttiUtil.h"

#include <memory>
#include <string>

namespace velmora {

class TDacConnection;
class TDBObjectFactory;

// One per side: makes the reader or writer of a conversion for the side's
// connection.
class TDBConvertObjectFactory : public TObject {
public:
    void SetConnection(TDacConnection* connection) { FConnection = connection; }
    // Takes the connection of `factory`'s logon when it is first needed.
    void SetConnectionSource(TDBObjectFactory* factory) { FSource = factory; }
    TDacConnection* Connection() const;
    // CanonicalDBType of the connection's provider name.
    std::string GetDBType() const;

    // Read-buffer setting -> fetch size: 50 when 0 or less or above 65,535.
    static int FetchRowsFor(int readBuffer);
    // "UDB2Reader.TDB2Reader" for DB2, otherwise the plain database reader.
    std::string ReaderClassName() const;
    // Role "Writer" for Access, DBF, Oracle, MsSql, Mysql and Postgres,
    // otherwise the plain database writer.
    std::string WriterClassName() const;

    // T needs SetConnection(TDacConnection*) and SetFetchRows(int).
    template <class T> std::unique_ptr<T> NewReader(int readBuffer) const {
        auto reader = TRttiUtil::CreateAs<T>(ReaderClassName());
        reader->SetConnection(Connection());
        reader->SetFetchRows(FetchRowsFor(readBuffer));
        return reader;
    }
    // T needs SetConnection(TDacConnection*).
    template <class T> std::unique_ptr<T> NewWriter() const {
        auto writer = TRttiUtil::CreateAs<T>(WriterClassName());
        writer->SetConnection(Connection());
        return writer;
    }
    template <class T = TObject> static std::unique_ptr<T> NewDateFormatParser(const std::string& dbType) {
        return TRttiUtil::CreateAs<T>(DBClassName(dbType, "DateFormatParser"));
    }

private:
    TDacConnection* FConnection = nullptr; // not owned
    TDBObjectFactory* FSource = nullptr;   // not owned
};

} // namespace velmora
