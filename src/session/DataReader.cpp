/*
 * Implements the shared behaviour of the row readers: the position and description texts and the
 * opening and seeking of the base reader, the bounds-checked field name and column lookups, the
 * source text and bad-row file name of the database reader, and the adapter that keeps one column
 * reader alive. TPartColumnDataReader maps each of its column indexes through its column list and
 * then hands the call to the inner reader.
 */
#include "session/DataReader.h"

#include "app/core/Environment.h"
#include "app/core/TextUtils.h"
#include "platform/Exception.h"

#include <filesystem>

namespace velmora {

std::string TDataReader::GetPositionText() const {
    return " Row " + std::to_string(GetRowIndex());
}

std::string TDataReader::GetDescription() const {
    return "DataReader class " + ClassName() + "\r\n Desc: " + GetSourceText();
}

// The preview row count is ignored, so a preview opens the whole source.
void TDataReader::OpenFirst(int /*n*/) {
    Open();
}

// Stops as soon as HasNext is false, so the row index can end below n. A target at or below the
// current index moves nothing.
void TDataReader::GotoIndex(int n) {
    while (GetRowIndex() < n && HasNext())
        Next();
}

std::string TDBReader::GetFieldName(int i) const {
    if (i < 0 || i >= GetFieldCount())
        throw Exception("List index out of bounds (" + std::to_string(i) + ")");
    return FieldNames[static_cast<size_t>(i)];
}

std::string TDBReader::GetSourceText() const {
    if (SourceType != "Table") return "From Query: " + Sql;
    if (!SchemaName.empty()) return "From Table: " + SchemaName + "." + TableName;
    return "From Table: " + TableName;
}

std::string TDBReader::GetBadFileName() const {
    std::string folder = GetMyDocumentsFolder() + "/Velmora";
    std::error_code ec;
    // The error-code overload keeps a failure to create the folder from throwing, and the name is
    // returned either way.
    std::filesystem::create_directories(folder, ec);
    return folder + "/" + LowerCase(TableName) + "_bad.csv";
}

std::string TFilterDataReader::GetDescription() const {
    return "FilterDataReader class " + ClassName() + "\r\n " + FInner->GetDescription();
}

// Only i is checked against the column list. The mapped index is passed on to the inner reader
// without a check here.
int TPartColumnDataReader::Column(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= FColumns.size())
        throw Exception("List index out of bounds (" + std::to_string(i) + ")");
    return FColumns[static_cast<size_t>(i)];
}

TDataReader* TPartColumnDataReaderAdapter::GetReader(TDataReader* inner, const std::vector<int>& columns) {
    // The old reader is freed before the new one is built, so a pointer from an earlier call is no
    // longer valid. The adapter owns the result, not the caller.
    FReader.reset();
    FReader = std::make_unique<TPartColumnDataReader>(inner, columns);
    return FReader.get();
}

} // namespace velmora
