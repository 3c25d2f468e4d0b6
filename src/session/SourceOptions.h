#pragma once
// TSourceOptions: what one conversion item reads. Holds the selected columns
// (0-based indexes into the origin columns, in the user's order; key
// "Columns", written 1-based and joined by "|"), and what a Refresh learns
// from the source: the origin column names and up to 10 sample rows.
//
//   src->PrepareConvert();             // refresh, fix the selection, configure the reader
//   TDataReader* r = src->DataReader(); // exactly the selected columns, in order
//
// "Columns" selects by position. The names a one-table session saved with it
// (the table source's "SelectedFields") only step in when every one of them
// is a column of the table and they point elsewhere than the positions: the
// table's columns were reordered since the session was saved, so the names
// are followed and a line says so. In a set the positions apply to every
// table; a name that is not there never fails a session.
#include "core/ConvertKinds.h"
#include "db/TableStruct.h"
#include "engine/DacDBReader.h"
#include "session/DataConvertModel.h"

#include <memory>
#include <utility>
#include <vector>

namespace velmora {

class TSourceOptions : public TDataConvertModel {
public:
    using TSampleRows = std::vector<std::vector<std::string>>;
    static constexpr int SampleRowCount = 10;

    TSourceOptions();
    ~TSourceOptions() override;

    // --- slots 1 to 5 ---
    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    // Re-reads the origin columns and the sample rows (at most 10 rows).
    void Refresh() override;
    // Base text + CR LF + "Source:" + GetSourceName.
    std::string GetDescription() const override;

    // --- slots 6 to 17 ---
    // A structure bound to the source side.
    virtual void CreateTableStructure();
    // The reader itself when it yields exactly the selection, otherwise the
    // column filter over it.
    virtual TDataReader* GetDataReader();
    virtual std::unique_ptr<TDBReader> CreateReader() = 0;
    virtual void ConfigReader() = 0;
    virtual void ConfigReaderForAllColumns() { ConfigReader(); }
    // Fills the table structure for the selected columns.
    virtual void BuildTableStructure() = 0;
    // Clears the whole selection when an index is not below the origin count.
    virtual void DropInvalidSelection();
    virtual void BeforePrepare() {}
    virtual std::string GetSourceName() const = 0;
    virtual std::string GetItemName() const = 0;
    virtual void SetItemName(const std::string& name) = 0;
    // Raises, naming the session key, when no source item is chosen.
    virtual void RequireSource() const {}
    // The line in front of a failure to read the source: which table or query
    // of which database.
    virtual std::string FailureContext() const { return "Reading the source failed:"; }

    // BeforePrepare, Refresh, the selection checked by range, every column
    // when none is selected, BuildTableStructure, ConfigReader.
    void PrepareConvert();
    TDataReader* DataReader() { return GetDataReader(); }
    // The reader, created on first use.
    TDBReader* Reader();

    // --- selection ---
    const std::string& SetType() const { return FSetType; }
    void SetSetType(const std::string& setType) { FSetType = setType; }
    const std::vector<int>& SelectedColumns() const { return FSelectedColumns; }
    void SetSelectedColumns(const std::vector<int>& columns);
    void SelectAll();
    void ClearSelection();
    void SelectColumn(int i);
    bool IsColumnSelected(int i) const;
    // Position of column i in the selection, -1 when not selected.
    int SelectedPosition(int i) const;
    int SelectedCount() const { return static_cast<int>(FSelectedColumns.size()); }
    int OriginCount() const { return static_cast<int>(FOriginColumns.size()); }
    // Origin names in selection order (indexes beyond the origins are skipped).
    std::vector<std::string> SelectedColumnNames() const;
    const std::vector<std::string>& OriginColumns() const { return FOriginColumns; }
    const TSampleRows& SampleRows() const { return FSampleRows; }
    TDBTableStruct& TableStruct() { return *FTableStruct; }
    const TDBTableStruct& TableStruct() const { return *FTableStruct; }
    // For tests and callers that know the columns without a live source.
    void SetOrigin(std::vector<std::string> columns, TSampleRows rows = {});

    // Column names the selection had when it was saved ("" where unknown).
    const std::vector<std::string>& StoredNames() const { return FStoredNames; }
    void SetStoredNames(std::vector<std::string> names) { FStoredNames = std::move(names); }
    // The line that said the selection follows the saved names instead of
    // the positions, once; empty when it did not happen since the last call.
    std::string TakeSelectionNotice() { return std::exchange(FSelectionNotice, {}); }

protected:
    // Once the origin columns are known: follows the stored names of a
    // one-table session when all of them are origin columns and they differ
    // from the positions; the names are used up either way.
    void ResolveSelectionByName();
    // Names to store for the selection: origin names when known, else the
    // names loaded with it.
    std::vector<std::string> NamesToStore() const;
    // Restricts the structure to the selected columns, in selection order,
    // once the origin columns are known.
    void RestrictStructureToSelection();
    // CR LF + the data-access field types of the selected columns + CR LF.
    std::string FieldKindsText() const;

    std::string FSetType = SetTypeName(cs1To1);
    std::vector<int> FSelectedColumns;
    std::vector<std::string> FOriginColumns;
    TSampleRows FSampleRows;
    std::vector<std::string> FStoredNames;
    std::string FSelectionNotice;
    std::unique_ptr<TDBTableStruct> FTableStruct;
    std::unique_ptr<TDBReader> FReader;
    TPartColumnDataReaderAdapter FColumnAdapter;
};

} // namespace velmora
