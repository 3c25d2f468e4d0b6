#pragma once
// The per-item record of the columns a conversion reads or writes: their
// data-access field types and database types, their date formats and NULLIF
// texts, and the table's schema, name, load type and update key. Source and
// destination options own one each; the writers read it.
//
//   TDBTableStruct s;
//   s.SetFactory(&destFactory);          // picks the date parser of the side's type
//   s.Schema = ""; s.TableName = "ORDERS";
//   s.FillStruct();                      // database types + field kinds, no rows read
//   if (s.IsDateColumn("ORDERDATE")) ...
#include "core/DBSide.h"
#include "core/StringList.h"
#include "dac/DacTypes.h"
#include "parse/DateFormatMatcher.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDateFormatParser;

// Case-insensitive ordering for name-keyed maps.
struct TTextLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class TTableStruct : public TObject, public TDateFormatTableStruct {
public:
    TTableStruct();
    ~TTableStruct() override;

    std::string DBType;
    TStringList DateFormats;    // column = "auto detect", a format, or a detected one
    TStringList NullIfTexts;    // column = NULLIF text
    TStringList NumericColumns; // columns whose samples read as numbers
    TStringList FieldNames;     // from the structure query
    TStringList FieldDBTypes;   // column = database type text
    std::map<std::string, TFieldType, TTextLess> FieldKinds;
    TStringList Columns; // the columns the conversion uses, in order
    std::string Schema;
    std::string TableName;
    std::string LoadType = "Replace";
    std::string UpdateKey;

    // Empties every list, schema, table and update key; LoadType "Replace".
    void Clear();
    // A new database type gets that type's date parser (the generic one for "").
    void SetDBType(const std::string& name);
    void SetColumns(const TStringList& columns) { Columns = columns; }
    // Column = field type member name ("ftString") for each of Columns.
    TStringList GetFieldKindNames() const;
    // The field kind of a column the structure query returned; raises for any other.
    TFieldType FieldKind(const std::string& name) const;
    bool IsDateColumn(const std::string& name) const override;
    bool HasAutoDetect() const;
    // Replaces every "auto detect" format by the one detected in the rows.
    void ReadSourceSample(const TSampleRows& rows);
    // Detects date formats and numeric columns of every column for table-set runs.
    void ReadSourceSampleForNToN(const TSampleRows& rows);

    TDateFormatParser* DateParser() const override { return FDateParser.get(); }
    std::string DetectColumn(size_t position, const TSampleRows& rows) override;

private:
    // The position of `name` in Columns, checked against the sample's width.
    size_t SampleIndex(const std::string& name, const TSampleRows& rows, const char* operation) const;

    std::unique_ptr<TDateFormatParser> FDateParser;
};

// A table structure filled from one side's connection and dictionary.
class TDBTableStruct : public TTableStruct {
public:
    // Stores the side (not owned; the application's object factory of that
    // side) and takes its database type.
    void SetFactory(IDBSide* factory);
    IDBSide* Factory() const { return FFactory; }
    // Database types from the dictionary and field kinds from
    // "select * ... where 1=0" of Schema.TableName.
    void FillStruct();
    // Runs `sql` without reading rows and keeps its field names and kinds.
    void FetchFieldNamesAndTypes(const std::string& sql);

private:
    IDBSide* FFactory = nullptr;
};

} // namespace velmora
