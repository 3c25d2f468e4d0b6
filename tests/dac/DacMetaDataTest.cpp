/*
 * These tests check TDacMetaData. It is opened with a kind and optional restrictions and returns
 * rows describing tables, columns, indexes, index columns, primary-key columns, the supported
 * kinds and their restrictions. The fixture creates a table with a two-column primary key, two
 * indexes, a second table and a view. Column opens one kind and collects one field from every row.
 */
#include "DacTestSupport.h"

#include "dac/DacMetaData.h"

namespace velmora::test {
namespace {

class DacMeta : public DacTest {
protected:
    void SetUp() override {
        DacTest::SetUp();
        Exec("create table Orders (id integer not null, code varchar(12), amount numeric(10,2) default 0, "
             "note text, primary key (code, id))");
        Exec("create unique index ix_code on Orders (code desc)");
        Exec("create index ix_two on Orders (amount, note)");
        Exec("create table items (x integer)");
        Exec("create view big_orders as select * from Orders where amount > 100");
    }
    // Column `col` of every row.
    std::vector<std::string> Column(const std::string& kind, const std::string& col,
                                    std::vector<std::pair<std::string, std::string>> restrictions = {}) {
        TDacMetaData md(&Conn);
        md.SetMetaDataKind(kind);
        // Restrictions must be set before Open to take effect on the rows returned.
        for (auto& [n, v] : restrictions)
            md.Restrictions().SetValue(n, v);
        md.Open();
        std::vector<std::string> out;
        for (; !md.Eof(); md.Next())
            out.push_back(md.FieldByName(col).AsString());
        return out;
    }
};

TEST_F(DacMeta, TablesAndViewsWithRestrictions) {
    // Views are listed with the tables. The order is not creation order; it matches a byte-wise
    // sort of the names.
    EXPECT_EQ(Column("Tables", "TABLE_NAME"), (std::vector<std::string>{"Orders", "big_orders", "items"}));
    EXPECT_EQ(Column("Tables", "TABLE_NAME", {{"TABLE_TYPE", "VIEW"}}),
              std::vector<std::string>{"big_orders"});
    // Kind and restriction names ignore case. The value is matched after trimming and without
    // regard to case.
    EXPECT_EQ(Column("tables", "TABLE_TYPE", {{"table_name", "  ORDERS "}}),
              std::vector<std::string>{"TABLE"});
    // An empty restriction value filters nothing.
    EXPECT_EQ(Column("Tables", "TABLE_NAME", {{"TABLE_NAME", ""}}).size(), 3u);
}

TEST_F(DacMeta, ColumnsCarryTypeLengthPrecisionNullableAndDefault) {
    TDacMetaData md(&Conn);
    md.SetMetaDataKind("Columns");
    md.Restrictions().SetValue("TABLE_NAME", "orders");
    md.Open();
    std::vector<std::string> rows;
    for (; !md.Eof(); md.Next()) {
        std::string r;
        for (const char* c : {"COLUMN_NAME", "POSITION", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION",
                              "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"})
            r += (md.FieldByName(c).IsNull() ? std::string("-") : md.FieldByName(c).AsString()) + ";";
        rows.push_back(r);
    }
    // NOT NULL gives NULLABLE 0, varchar(12) gives length 12, and numeric(10,2) gives precision
    // 10, scale 2 and default 0. Values that are absent are null and shown as "-".
    EXPECT_EQ(rows, (std::vector<std::string>{"id;1;INTEGER;-;-;-;0;-;", "code;2;VARCHAR;12;-;-;1;-;",
                                              "amount;3;NUMERIC;-;10;2;1;0;", "note;4;TEXT;-;-;-;1;-;"}));
    EXPECT_EQ(Column("Columns", "COLUMN_NAME", {{"TABLE_NAME", "orders"}, {"COLUMN_NAME", "NOTE"}}),
              std::vector<std::string>{"note"});
}

TEST_F(DacMeta, IndexesIndexColumnsAndSpecialColumns) {
    TDacMetaData md(&Conn);
    md.SetMetaDataKind("Indexes");
    md.Restrictions().SetValue("TABLE_NAME", "Orders");
    md.Open();
    std::vector<std::string> idx;
    for (; !md.Eof(); md.Next())
        idx.push_back(md.FieldByName("INDEX_NAME").AsString() + "=" + md.FieldByName("UNIQUE").AsString());
    EXPECT_EQ(idx.size(), 3u); // the two indexes and the primary key's own
    // UNIQUE is read as the text "True" or "False".
    EXPECT_NE(std::find(idx.begin(), idx.end(), "ix_code=True"), idx.end());
    EXPECT_NE(std::find(idx.begin(), idx.end(), "ix_two=False"), idx.end());

    EXPECT_EQ(Column("IndexColumns", "COLUMN_NAME", {{"TABLE_NAME", "Orders"}, {"INDEX_NAME", "ix_two"}}),
              (std::vector<std::string>{"amount", "note"}));
    // A descending index column reports DESC.
    EXPECT_EQ(Column("IndexColumns", "SORT_ORDER", {{"TABLE_NAME", "Orders"}, {"INDEX_NAME", "ix_code"}}),
              std::vector<std::string>{"DESC"});
    // Primary-key columns in key order, with their table positions.
    EXPECT_EQ(Column("SpecialColumns", "COLUMN_NAME", {{"TABLE_NAME", "Orders"}}),
              (std::vector<std::string>{"code", "id"}));
    // The positions follow the table's column order: code is column 2 and id is column 1.
    EXPECT_EQ(Column("SpecialColumns", "COLUMN_POSITION", {{"TABLE_NAME", "Orders"}}),
              (std::vector<std::string>{"2", "1"}));
}

TEST_F(DacMeta, KindsRestrictionsAndUnsupportedKinds) {
    // The list of kinds includes MetaDataKinds and Restrictions themselves.
    EXPECT_EQ(Column("MetaDataKinds", "METADATA_NAME"),
              (std::vector<std::string>{"MetaDataKinds", "Restrictions", "Tables", "Columns", "Indexes",
                                        "IndexColumns", "SpecialColumns"}));
    EXPECT_EQ(Column("Restrictions", "RESTRICTION_NAME", {{"METADATA_NAME", "Columns"}}),
              (std::vector<std::string>{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME"}));
    // A kind the provider does not handle and a made-up kind are rejected alike, and the set stays
    // closed.
    for (const char* kind : {"Constraints", "Nonsense"}) {
        TDacMetaData md(&Conn);
        md.SetMetaDataKind(kind);
        try {
            md.Open();
            FAIL() << kind;
        } catch (const EDacError& e) {
            EXPECT_STREQ(e.what(), "Unsupported metadata kind");
        }
        EXPECT_FALSE(md.Active());
    }
}

TEST_F(DacMeta, MetadataIsReadOnlyAndScrollable) {
    TDacMetaData md(&Conn);
    md.SetMetaDataKind("Tables");
    md.SetUnidirectional(true); // kept in memory anyway
    md.Open();
    // The row count is known, and Last followed by First works even though a forward-only set was
    // requested.
    EXPECT_EQ(md.RecordCount(), 3);
    md.Last();
    md.First();
    EXPECT_EQ(md.FieldByName("TABLE_NAME").AsString(), "Orders");
    EXPECT_THROW(md.Edit(), EDacError);
}

} // namespace
} // namespace velmora::test
