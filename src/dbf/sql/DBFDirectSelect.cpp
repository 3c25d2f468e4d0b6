#include "dbf/sql/DBFDirectSelect.h"

#include "core/TextUtils.h"
#include "dac/DacSqlText.h"
#include "dac/SqliteDatabase.h"
#include "dbf/sql/DBFColumnReader.h"
#include "dbf/sql/DBFSqlParser.h"
#include "dbf/sql/VirtualConnection.h"
#include "dbf/table/DBFDBase.h"
#include "dbf/table/DBFData.h"

namespace velmora {

namespace {

// "SELECT a, b FROM t" or "SELECT * FROM t", optionally ended by ";".
bool ParseSelect(const std::string& sql, std::string& table) {
    std::vector<TDBFToken> t = TokenizeDBFSql(sql);
    auto at = [&](size_t k) -> const TDBFToken& {
        static const TDBFToken end;
        return k < t.size() ? t[k] : end;
    };
    if (!at(0).Is("SELECT")) return false;
    size_t i = 1;
    if (at(i).IsSymbol('*')) {
        ++i;
    } else {
        for (;;) {
            if (at(i).Kind != tkIdent || at(i).Is("FROM") || at(i).Is("DISTINCT") || at(i).Is("ALL"))
                return false;
            if (!at(++i).IsSymbol(',')) break;
            ++i;
        }
    }
    if (!at(i++).Is("FROM") || at(i).Kind != tkIdent) return false;
    table = at(i++).Text;
    if (at(i).IsSymbol(';')) ++i;
    return i == t.size();
}

// A row's values into the cells the cursor hands out.
class TCellSink : public TDBFValueSink {
public:
    TDacValue* Cell = nullptr;
    void SetNull() override { Cell->SetNull(); }
    void SetInt64(std::int64_t v) override { Cell->SetInt(v); }
    void SetDouble(double v) override { Cell->SetFloat(v); }
    void SetText(std::string_view v) override { Cell->SetText(v); }
    void SetBlob(std::string_view v) override { Cell->SetBlob(v); }
};

} // namespace

std::unique_ptr<TDBFDirectSelect> TDBFDirectSelect::Open(TVirtualConnection& connection,
                                                         TDacProviderConnection& describer,
                                                         const std::string& sql) {
    std::unique_ptr<TDBFDirectSelect> s(new TDBFDirectSelect(connection));
    if (!ParseSelect(sql, s->FTable)) return nullptr;
    TRegisteredTable* t = connection.FindTable(s->FTable);
    if (!t || !t->Declared) return nullptr;
    s->FData = t->Data.get();
    s->FFields = s->FData->DescribeFields();
    if (s->FFields.empty()) return nullptr;
    s->FFoxProNulls = UsesFoxProNulls(*s->FData);
    // SQLite must read the text as one plain read of that table (no table
    // of its own of that name in front of it), and names the columns.
    try {
        TSqliteDatabase& db = connection.Sqlite();
        std::string_view tail;
        TSqliteStatement st = db.Prepare(sql, &tail);
        if (!DacSql::IsBlankTail(tail) || st.ParameterCount() != 0 || st.ColumnCount() == 0) return nullptr;
        TSqliteStatement temp = db.Prepare("select 1 from temp.sqlite_master where name = ?1 collate nocase");
        temp.BindText(1, s->FTable);
        if (temp.Step()) return nullptr;
        for (int c = 0; c < st.ColumnCount(); ++c) {
            TDacColumnDesc d;
            describer.DescribeColumn(st, c, d);
            if (!SameText(d.TableName, t->Name)) return nullptr;
            int field = -1;
            for (size_t f = 0; f < s->FFields.size() && field < 0; ++f)
                if (SameText(s->FFields[f].Name, d.OriginName)) field = static_cast<int>(f);
            if (field < 0) return nullptr;
            s->FFieldOf.push_back(field);
            s->FColumns.push_back(std::move(d));
        }
    } catch (const Exception&) {
        return nullptr; // SQLite reports the fault when it runs the text
    }
    s->FValues.resize(s->FColumns.size());
    s->FGeneration = connection.Generation();
    return s;
}

bool TDBFDirectSelect::Next() {
    if (FGeneration != FConnection.Generation()) {
        // The tables were registered again (a statement created or dropped
        // one): the data this read began on may be gone.
        TRegisteredTable* t = FConnection.FindTable(FTable);
        if (!t || !t->Declared) throw EDacError("no such table: " + FTable);
        FData = t->Data.get();
        FGeneration = FConnection.Generation();
    }
    TDBFDBase* file = FData->File();
    TCellSink sink;
    // The records in file order, the deleted ones left out; the position is
    // the table's, shared with SQLite's scans of it, so it is set every row.
    while (++FRecNo < FData->GetRecordCount()) {
        file->SetRecno(static_cast<int>(FRecNo));
        // A record the file does not hold whole ends the read, as a scan ends there.
        if (!file->ReadRecord()) return false;
        if (file->GetRecordDeleted()) continue;
        for (size_t k = 0; k < FValues.size(); ++k) {
            sink.Cell = &FValues[k];
            ReadDBFColumn(*FData, FFields, FFieldOf[k], true, FFoxProNulls, sink);
        }
        return true;
    }
    return false;
}

} // namespace velmora
