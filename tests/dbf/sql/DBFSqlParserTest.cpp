/*
 * Tests ParseDBFStatement in isolation. For the DBF-only statements shown here it returns true and
 * fills a TDBFStatement with the action, table name, column and constraint members, and options.
 * For the plain SQL cases tested it returns false. Bad input throws, and the tests compare the
 * exact message texts.
 */
#include "dbf/sql/DBFSqlParser.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Returns the exception's message, or an empty string when the statement parses.
std::string ParseError(const std::string& sql) {
    TDBFStatement s;
    try {
        ParseDBFStatement(sql, s);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

TEST(DBFSqlParser, RecognisesOnlyDBFStatements) {
    struct Case {
        const char* Sql;
        bool Own;
        TDBFTableAction Action;
        const char* Table;
    } cases[] = {
        {"select * from t", false, taNone, ""},
        {"INSERT INTO t VALUES (1)", false, taNone, ""},
        {"with x as (select 1) select * from x", false, taNone, ""},
        {"create table T (A char(10))", true, taCreate, "T"},
        {"DROP TABLE orders", true, taDrop, "orders"},
        {"drop table if exists \"my table\"", true, taDrop, "my table"},
        {"CREATE INDEX IX ON T A", true, taCreateIndex, "T"},
        {"DROP INDEX IX ON T", true, taDropIndex, "T"},
        {"pack dbf T", true, taPack, "T"},
        {"ZAP T", true, taZap, "T"},
        {"reindex [Odd Name]", true, taReindex, "Odd Name"},
        {"ALTER TABLE T ADD COLUMN C CHAR(5)", true, taAlter, "T"},
    };
    for (const auto& c : cases) {
        TDBFStatement s;
        EXPECT_EQ(ParseDBFStatement(c.Sql, s), c.Own) << c.Sql;
        EXPECT_EQ(s.Action, c.Action) << c.Sql;
        // Statements the parser does not claim leave Action at taNone and TableName empty. Quoted
        // and bracketed names lose their delimiters.
        EXPECT_EQ(s.TableName, c.Table) << c.Sql;
    }
}

TEST(DBFSqlParser, Messages) {
    struct Case {
        const char* Sql;
        const char* Message;
    } cases[] = {
        {"CREATE INDEX IX ON T (A)", "FieldName expected"},
        {"CREATE UNIQUE INDEX IX ON T A", "Unexpected token UNIQUE"},
        {"CREATE VIEW V AS SELECT 1", "Unexpected token VIEW"},
        {"CREATE INDEX (A)", "IndexName expected"},
        {"CREATE INDEX IX ON", "TableName expected"},
        {"ALTER TABLE T ADD C CHAR(5) NOT 5", "\"NULL\" expected after \"NOT\" instead of \"5\""},
        {"ALTER TABLE T ADD C CHAR(5) NOT", "\"NULL\" expected after \"NOT\" instead of \"\""},
        {"ZAP", "TableName expected"},
        {"CREATE TABLE T (A CHAR(5), PRIMARY KEY (B))", "Field B not found"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseError(c.Sql), c.Message) << c.Sql;
}

TEST(DBFSqlParser, PackVariants) {
    TDBFStatement s;
    ASSERT_TRUE(ParseDBFStatement("PACK MEMO T", s));
    EXPECT_TRUE(s.PackMemo);
    EXPECT_FALSE(s.PackDbf);
    ASSERT_TRUE(ParseDBFStatement("pack T", s));
    // The same statement object is reused, and the second parse leaves both flags false after the
    // first set PackMemo.
    EXPECT_FALSE(s.PackMemo || s.PackDbf);
    EXPECT_EQ(s.TableName, "T");
}

TEST(DBFSqlParser, CreateTableColumnsAndConstraints) {
    TDBFStatement s;
    ASSERT_TRUE(ParseDBFStatement("CREATE TABLE IF NOT EXISTS Orders ("
                                  "  Id integer PRIMARY KEY,"
                                  "  \"Customer Name\" Varchar ( 40 ) not null,"
                                  "  Amount NUMERIC(10,2) DEFAULT -1.5,"
                                  "  Note Memo UNIQUE,"
                                  "  Flag LOGICAL CHECK (Flag IN (1, 0)),"
                                  "  Born DATE DEFAULT '2000-01-01',"
                                  "  CONSTRAINT whatever FOREIGN KEY (Amount, Note) REFERENCES x(a, b),"
                                  "  UNIQUE (Amount DESC, Born))",
                                  s));
    EXPECT_TRUE(s.IfNotExists);
    EXPECT_EQ(s.TableName, "Orders");
    const auto& c = s.Members.Columns;
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0].Name, "Id");
    EXPECT_EQ(c[0].DataType, "integer");
    // A single-column INTEGER PRIMARY KEY is flagged as autoincrement.
    EXPECT_EQ(c[0].IsAutoIncrement, 1);
    EXPECT_EQ(c[1].Name, "Customer Name");
    EXPECT_EQ(c[1].DataType, "Varchar");
    EXPECT_EQ(c[1].Length, 40);
    // Length and Scale are -1 when the type gives none, as for Scale here and Memo's Length.
    EXPECT_EQ(c[1].Scale, -1);
    EXPECT_EQ(c[1].NotNull, 1);
    EXPECT_EQ(c[2].DataType, "NUMERIC");
    EXPECT_EQ(c[2].Length, 10);
    EXPECT_EQ(c[2].Scale, 2);
    EXPECT_EQ(c[2].DefaultValue, "-1.5");
    EXPECT_EQ(c[3].DataType, "Memo");
    EXPECT_EQ(c[3].Length, -1);
    EXPECT_EQ(c[4].DataType, "LOGICAL");
    EXPECT_EQ(c[5].DefaultValue, "2000-01-01");

    const auto& k = s.Members.Constraints;
    // Five clauses appear but four constraints are kept. The CHECK is not among them.
    ASSERT_EQ(k.size(), 4u);
    EXPECT_EQ(k[0].ConstraintType, ctPrimaryKey);
    EXPECT_EQ(k[0].ConstraintName, "pk_orders");
    // Names are built from the table and column names, in lowercase. The given name "whatever" is
    // replaced by fk_orders_amount_note.
    EXPECT_EQ(k[1].ConstraintType, ctUnique);
    EXPECT_EQ(k[1].ConstraintName, "u_orders_note");
    EXPECT_EQ(k[2].ConstraintType, ctForeignKey);
    EXPECT_EQ(k[2].ConstraintName, "fk_orders_amount_note");
    EXPECT_EQ(k[3].ConstraintName, "u_orders_amount_born");
    ASSERT_EQ(k[3].Columns.size(), 2u);
    // ColumnIndex counts from 0, so Amount, the third column, is 2.
    EXPECT_EQ(k[3].Columns[0].ColumnIndex, 2);
    EXPECT_TRUE(k[3].Columns[0].Descending);
    EXPECT_FALSE(k[3].Columns[1].Descending);
}

TEST(DBFSqlParser, TablePrimaryKeyNamesAndAutoIncrement) {
    TDBFStatement s;
    ASSERT_TRUE(
        ParseDBFStatement("CREATE TABLE T (ID INTEGER, CODE CHAR(4), CONSTRAINT pk_x PRIMARY KEY(ID))", s));
    ASSERT_EQ(s.Members.Constraints.size(), 1u);
    // The given name pk_x is replaced by pk_ plus the lowercase table name.
    EXPECT_EQ(s.Members.Constraints[0].ConstraintName, "pk_t");
    EXPECT_EQ(s.Members.Columns[0].IsAutoIncrement, 1);
    // Two key columns: no autoincrement.
    ASSERT_TRUE(ParseDBFStatement("CREATE TABLE T (ID INTEGER, CODE CHAR(4), PRIMARY KEY(ID, CODE))", s));
    // With two key columns, ID is not flagged as autoincrement.
    EXPECT_EQ(s.Members.Columns[0].IsAutoIncrement, 0);
    EXPECT_EQ(s.Members.Constraints[0].Columns.size(), 2u);
}

TEST(DBFSqlParser, AlterStateMachine) {
    TDBFStatement s;
    ASSERT_TRUE(ParseDBFStatement("ALTER TABLE T ADD ID INT PRIMARY KEY NEXTVALUE 5 STEP 1 DEFAULT 7", s));
    EXPECT_EQ(s.AlterOperation, aoAddField);
    ASSERT_EQ(s.Members.Columns.size(), 1u);
    // In ALTER ADD, INT PRIMARY KEY becomes the AUTOINC type. NEXTVALUE and STEP parse without
    // error.
    EXPECT_EQ(s.Members.Columns[0].DataType, "AUTOINC");
    EXPECT_EQ(s.Members.Columns[0].DefaultValue, "7");
    ASSERT_EQ(s.Members.Constraints.size(), 1u);
    EXPECT_EQ(s.Members.Constraints[0].ConstraintName, "pk_t");

    ASSERT_TRUE(ParseDBFStatement("alter table T alter column AMOUNT numeric(12, 3) null", s));
    EXPECT_EQ(s.AlterOperation, aoAlterField);
    EXPECT_EQ(s.Members.Columns[0].Length, 12);
    EXPECT_EQ(s.Members.Columns[0].Scale, 3);
    // A trailing NULL is stored as the text "NULL" in DefaultValue.
    EXPECT_EQ(s.Members.Columns[0].DefaultValue, "NULL");

    ASSERT_TRUE(ParseDBFStatement("ALTER TABLE T DROP COLUMN AMOUNT", s));
    EXPECT_EQ(s.AlterOperation, aoDropField);
    // DROP COLUMN carries the column name in the first member.
    EXPECT_EQ(s.Members.Columns[0].Name, "AMOUNT");
}

} // namespace
} // namespace velmora
