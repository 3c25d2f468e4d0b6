/*
 * Holds what one conversion item reads: the column selection as 0-based origin indexes, plus the
 * origin column names and sample rows learned from the source. PrepareConvert fixes the order:
 * Refresh fills the origins and may remap the selection by stored names, then out-of-range
 * selections are dropped, an empty selection becomes every column, and the subclass builds the
 * structure and configures the reader. Every selection change clears FStoredNames, so saved names
 * only steer a selection loaded from the file. GetDataReader hands out the bare reader or the
 * column filter over it, depending on whether the selection is the identity.
 */
#include "session/SourceOptions.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "platform/Exception.h"
#include "session/SessionText.h"

#include <algorithm>

namespace velmora {

TSourceOptions::TSourceOptions() {
    CreateTableStructure();
}
TSourceOptions::~TSourceOptions() = default;

void TSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    std::vector<std::string> parts;
    // Writes 1-based positions: selection {0, 2} is saved as "Columns=1|3".
    for (int c : FSelectedColumns)
        parts.push_back(std::to_string(c + 1));
    TSessionKeys(fileName, section).Write("Columns", JoinTexts(parts, "|"));
}

void TSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    std::string value = TSessionKeys(fileName, section).Read("Columns");
    // A missing or empty key keeps the current selection and the stored names.
    if (value.empty()) return;
    std::vector<int> columns;
    for (const std::string& part : SplitKeepEmpty(value, '|')) {
        long long n = ParseSessionInt(Trim(part));
        // "0" or a negative number is refused; "2|1" loads as {1, 0}. ParseSessionInt raises on
        // text that is no integer, including an empty piece from "1||2".
        if (n <= 0) throw Exception("'" + Trim(part) + "' is not a valid column number in \"Columns\"");
        columns.push_back(static_cast<int>(n - 1));
    }
    FSelectedColumns = std::move(columns);
    // Names stored before this load no longer describe the positions just read.
    FStoredNames.clear();
}

bool TSourceOptions::SameAs(const TDataConvertModel& other) const {
    return FSelectedColumns == SameClass(*this, other).FSelectedColumns;
}

void TSourceOptions::CreateTableStructure() {
    FTableStruct = std::make_unique<TDBTableStruct>();
}

void TSourceOptions::Refresh() {
    FOriginColumns.clear();
    FSampleRows.clear();
    FTableStruct->Clear();
    ConfigReaderForAllColumns();
    TDBReader* reader = Reader();
    // The reader is configured for every column first, so the origin names and sample rows cover
    // the whole source, not only the selection.
    reader->OpenFirst(SampleRowCount);
    try {
        int fields = reader->GetFieldCount();
        for (int i = 0; i < fields; ++i)
            FOriginColumns.push_back(reader->GetFieldName(i));
        // The count a reader reports can be stale; the rows themselves decide.
        while (static_cast<int>(FSampleRows.size()) < SampleRowCount && reader->HasNext()) {
            std::vector<std::string> row;
            for (int i = 0; i < fields; ++i)
                row.push_back(reader->GetValue(i));
            FSampleRows.push_back(std::move(row));
            // Next is called only while more rows are still wanted, so the reader is not advanced
            // past the last sample row.
            if (static_cast<int>(FSampleRows.size()) < SampleRowCount) reader->Next();
        }
    } catch (...) {
        // The reader is closed before the failure passes on, so a failed refresh does not leave it
        // open.
        reader->Close();
        throw;
    }
    reader->Close();
    // Runs only after the origin names are known, since the stored names are matched against them.
    ResolveSelectionByName();
}

std::string TSourceOptions::GetDescription() const {
    return TDataConvertModel::GetDescription() + "\r\nSource:" + GetSourceName();
}

TDataReader* TSourceOptions::GetDataReader() {
    TDBReader* reader = Reader();
    bool identity = static_cast<int>(FSelectedColumns.size()) == OriginCount();
    for (size_t i = 0; identity && i < FSelectedColumns.size(); ++i)
        identity = FSelectedColumns[i] == static_cast<int>(i);
    if (identity) return reader;
    return FColumnAdapter.GetReader(reader, FSelectedColumns);
}

void TSourceOptions::DropInvalidSelection() {
    for (int c : FSelectedColumns)
        if (c < 0 || c >= OriginCount()) {
            FSelectedColumns.clear();
            FStoredNames.clear();
            return;
        }
}

void TSourceOptions::PrepareConvert() {
    BeforePrepare();
    Refresh();
    DropInvalidSelection();
    if (FSelectedColumns.empty()) SelectAll();
    BuildTableStructure();
    ConfigReader();
}

TDBReader* TSourceOptions::Reader() {
    if (!FReader) FReader = CreateReader();
    return FReader.get();
}

void TSourceOptions::SetSelectedColumns(const std::vector<int>& columns) {
    FSelectedColumns = columns;
    FStoredNames.clear();
}

void TSourceOptions::SelectAll() {
    FSelectedColumns.clear();
    for (int i = 0; i < OriginCount(); ++i)
        FSelectedColumns.push_back(i);
    FStoredNames.clear();
}

void TSourceOptions::ClearSelection() {
    FSelectedColumns.clear();
    FStoredNames.clear();
}

void TSourceOptions::SelectColumn(int i) {
    FSelectedColumns.push_back(i);
    FStoredNames.clear();
}

bool TSourceOptions::IsColumnSelected(int i) const {
    return SelectedPosition(i) >= 0;
}

int TSourceOptions::SelectedPosition(int i) const {
    auto it = std::find(FSelectedColumns.begin(), FSelectedColumns.end(), i);
    return it == FSelectedColumns.end() ? -1 : static_cast<int>(it - FSelectedColumns.begin());
}

std::vector<std::string> TSourceOptions::SelectedColumnNames() const {
    std::vector<std::string> names;
    for (int c : FSelectedColumns)
        if (c >= 0 && c < OriginCount()) names.push_back(FOriginColumns[static_cast<size_t>(c)]);
    return names;
}

void TSourceOptions::SetOrigin(std::vector<std::string> columns, TSampleRows rows) {
    FOriginColumns = std::move(columns);
    FSampleRows = std::move(rows);
}

void TSourceOptions::ResolveSelectionByName() {
    if (FStoredNames.empty() || FOriginColumns.empty()) return;
    // The stored names are used up even when the set type returns early next, so they are matched
    // at most once.
    std::vector<std::string> names = std::exchange(FStoredNames, {});
    // The tables of a set share the positions; only one table has names to follow.
    if (FSetType != SetTypeName(cs1To1)) return;
    std::vector<int> byName;
    for (const std::string& name : names) {
        auto it = std::find_if(FOriginColumns.begin(), FOriginColumns.end(),
                               [&](const std::string& o) { return !name.empty() && SameText(o, name); });
        // An empty stored name never matches, so any "" among the names also leaves the positions
        // in force.
        if (it == FOriginColumns.end()) return; // a name that is not there: the positions stand
        byName.push_back(static_cast<int>(it - FOriginColumns.begin()));
    }
    // A different number of names describes another selection than the positions.
    if (!FSelectedColumns.empty() && byName.size() != FSelectedColumns.size()) return;
    if (byName == FSelectedColumns) return;
    std::vector<std::string> positions;
    for (int c : FSelectedColumns)
        positions.push_back(std::to_string(c + 1));
    // Example: origins {ID, Name, Date}, "Columns=2|3" gives {1, 2}; stored names {Date, Name}
    // give {2, 1}, the counts match, so the notice cites "Columns=2|3" and the selection becomes
    // {2, 1}.
    FSelectionNotice = FSelectedColumns.empty()
                           ? "Columns of " + GetItemName() + " are selected by their saved names (" +
                                 JoinTexts(names, ", ") + "): the session has no \"Columns\"."
                           : "Columns of " + GetItemName() + " follow their saved names (" +
                                 JoinTexts(names, ", ") +
                                 ") rather than \"Columns=" + JoinTexts(positions, "|") +
                                 "\": the table's columns were reordered since the session was saved.";
    TLog::Global().Debug(FSelectionNotice);
    FSelectedColumns = std::move(byName);
}

void TSourceOptions::RestrictStructureToSelection() {
    // Without origin names the structure keeps whatever columns it has.
    if (FOriginColumns.empty()) return;
    TStringList columns;
    for (const std::string& name : SelectedColumnNames())
        columns.Add(name);
    FTableStruct->SetColumns(columns);
}

std::string TSourceOptions::FieldKindsText() const {
    std::string kinds;
    for (const std::string& name : FTableStruct->Columns) {
        auto it = FTableStruct->FieldKinds.find(name);
        if (!kinds.empty()) kinds += ", ";
        // A column with no recorded kind is shown as "?".
        kinds += name + "=" +
                 (it == FTableStruct->FieldKinds.end() ? std::string("?") : FieldTypeName(it->second));
    }
    return "\r\nSource Field Type:\r\n" + kinds;
}

std::vector<std::string> TSourceOptions::NamesToStore() const {
    // With no origins known, the names loaded from the file are written back as they came.
    if (!FOriginColumns.empty()) return SelectedColumnNames();
    return FStoredNames;
}

} // namespace velmora
