/*
 * Reads a source table's description through a dictionary, retargets it to the destination schema
 * and name, and rewrites it for the destination database. MapInfo runs four steps in a fixed
 * order. Defaults are simplified while FieldTypes still holds source types, FTypeMap then converts
 * the types, defaults the destination cannot take are cleared using the converted types, and
 * indexes on columns the destination cannot index are dropped. The database families from
 * DBFamilyOf choose the special cases, and most of them apply only when the source and destination
 * families differ.
 */
#include "db/TableInfoMapper.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "db/DBDictionary.h"
#include "platform/Exception.h"

namespace velmora {

TTableInfoMapper::TTableInfoMapper(TDBDictionary* sourceDictionary) : FSourceDictionary(sourceDictionary) {}

std::unique_ptr<TTableInfo> TTableInfoMapper::Map(const std::string& sourceType,
                                                  const std::string& sourceSchema,
                                                  const std::string& sourceTable, const std::string& destType,
                                                  const std::string& destSchema,
                                                  const std::string& destTable) {
    TLog::Global().Debug("TTableInfoMapper.Map: " + sourceType + " " + sourceSchema + "." + sourceTable +
                         " to " + destType + " " + destSchema + "." + destTable);
    if (!FSourceDictionary) throw Exception("TTableInfoMapper.Map: no source dictionary");
    std::unique_ptr<TTableInfo> info = FSourceDictionary->GetTableInfo(sourceSchema, sourceTable);
    // A table that cannot be read and one with no columns both end here, before anything is
    // mapped.
    if (info->Fields.Empty())
        throw Exception("Source table " + sourceTable + " has no columns or does not exist");
    info->Schema = destSchema;
    info->TableName = destTable;
    MapInfo(*info, sourceType, destType);
    return info;
}

void TTableInfoMapper::MapInfo(TTableInfo& info, const std::string& sourceType, const std::string& destType) {
    FSourceType = sourceType;
    FDestType = destType;
    FSourceFamily = DBFamilyOf(sourceType);
    FDestFamily = DBFamilyOf(destType);
    ConvertDefaultValuesBySourceDBType(info);
    MapTypes(info);
    ConvertDefaultValuesByDestDBType(info);
    AdjustIndexes(info);
}

void TTableInfoMapper::ConvertDefaultValuesBySourceDBType(TTableInfo& info) const {
    bool differ = FSourceFamily != FDestFamily;
    for (size_t i = info.DefaultValues.Count(); i-- > 0;) {
        std::string name = info.DefaultValues.Names(i);
        std::string old = info.DefaultValues.ValueFromIndex(i);
        std::string value = SimplifyDefaultValue(old);
        if (differ) {
            std::string type = info.FieldTypes.Values(name);
            // A MySQL bit default becomes "1" when its raw text holds any '1', else "0", so "b'1'"
            // gives "1". A PostgreSQL integer default naming a sequence is cleared, for example
            // "nextval('orders_id_seq'::regclass)".
            if (FSourceFamily == "mysql" && type == "bit")
                value.assign(1, old.find('1') != std::string::npos ? '1' : '0');
            else if (FSourceFamily == "postgres" && type.find("int") != std::string::npos &&
                     old.find("seq") != std::string::npos)
                value.clear();
        }
        // Only changed defaults are written back and logged.
        if (value != old) {
            info.DefaultValues.SetValue(name, value);
            TLog::Global().Debug("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: " + old + " => " +
                                 value);
        }
    }
}

void TTableInfoMapper::MapTypes(TTableInfo& info) {
    FTypeMap.SetSourceDBType(FSourceType);
    FTypeMap.SetDestDBType(FDestType);
    info.FieldTypes = FTypeMap.ConvertTypes(info.FieldTypes);
}

void TTableInfoMapper::ConvertDefaultValuesByDestDBType(TTableInfo& info) const {
    // With the same family, this skips both the clearing below and the MySQL timestamp step.
    if (FSourceFamily == FDestFamily) return;
    for (size_t i = info.DefaultValues.Count(); i-- > 0;) {
        std::string name = info.DefaultValues.Names(i);
        std::string old = info.DefaultValues.ValueFromIndex(i);
        std::string type = info.FieldTypes.Values(name);
        std::string value = old;
        // A MySQL destination drops defaults on types containing "text" and on exactly "datetime".
        // Any destination drops a literal null, in any case.
        if (FDestFamily == "mysql" && (type.find("text") != std::string::npos || type == "datetime"))
            value.clear();
        if (SameText(value, "null")) value.clear();
        if (value != old) {
            info.DefaultValues.SetValue(name, value);
            TLog::Global().Debug("TTableInfoMapper.ConvertDefaultValuesByDestDBType: " + old + " => " +
                                 value);
        }
    }
    // With two or more timestamp columns, every timestamp default is emptied. With exactly one,
    // its default is kept.
    if (FDestFamily == "mysql") {
        int timestamps = 0;
        for (const auto& name : info.Fields)
            timestamps += info.FieldTypes.Values(name) == "timestamp";
        if (timestamps > 1)
            for (const auto& name : info.Fields)
                if (info.FieldTypes.Values(name) == "timestamp") info.DefaultValues.SetValue(name, "");
    }
}

void TTableInfoMapper::AdjustIndexes(TTableInfo& info) const {
    auto isOneOf = [](const std::string& t, std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (t == n) return true;
        return false;
    };
    // Walking backwards lets Delete(i) remove an entry without shifting the ones not yet visited.
    for (size_t i = info.IndexKinds.Count(); i-- > 0;) {
        std::string index = info.IndexKinds.Names(i);
        // The type is looked up under the index's whole column text, which names a column only for
        // a one-column index.
        std::string type = info.FieldTypes.Values(info.IndexColumns.Values(index));
        bool drop = false;
        if (FDestFamily == "db2") {
            std::string lower = LowerCase(type);
            // The varchar length comes from the parentheses, so "varchar(2000)" gives 2000 and is
            // dropped. A length that does not parse counts as 0.
            int n = lower.find("varchar") != std::string::npos
                        ? std::atoi(TextBetween(lower, "(", ")").c_str())
                        : 0;
            drop = n > 1022 || isOneOf(lower, {"blob", "clob", "dbclob", "long varchar", "long vargraphic"});
        } else if (FDestFamily == "oracle") {
            drop = isOneOf(LowerCase(type), {"blob", "clob", "nclob"});
        } else if (FDestFamily == "mssql") {
            drop = LowerCase(type).find("(max)") != std::string::npos;
        }
        if (drop) {
            info.IndexKinds.Delete(i);
            // The column entry is emptied rather than deleted, so Build's unique-index pass finds
            // no column for it.
            info.IndexColumns.SetValue(index, "");
        }
    }
    // Every auto-increment column is also marked as a key column.
    for (size_t i = 0; i < info.AutoIncrementFields.Count(); ++i)
        if (TextToBool(info.AutoIncrementFields.ValueFromIndex(i)))
            info.PrimaryKeyFields.SetBool(info.AutoIncrementFields.Names(i), true);
}

// Strips wrappers and casts. For example, "((0))" first gives "(0", from the text between the
// first '(' and the next ')', and then "0". And "'it''s'::text" loses its cast and outer quotes
// and becomes "it's".
std::string TTableInfoMapper::SimplifyDefaultValue(const std::string& value) {
    std::string v = value;
    if (v.find('(') != std::string::npos && v.find(')') != std::string::npos &&
        v.find("()") == std::string::npos) {
        size_t open = v.find('(');
        size_t close = v.find(')', open + 1);
        v = close == std::string::npos ? v.substr(open + 1) : v.substr(open + 1, close - open - 1);
    }
    if (v.find('(') != std::string::npos) v = v.substr(v.find('(') + 1);
    if (v.find("::") != std::string::npos) v = v.substr(0, v.find("::"));
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'')
        v = ReplaceAll(v.substr(1, v.size() - 2), "''", "'");
    TLog::Global().Debug("TTableInfoMapper.SimplifyDefaultValue: " + value + " => " + v);
    return v;
}

} // namespace velmora
