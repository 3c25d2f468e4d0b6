// The result grid: numbers its rows in the indicator column, remembers what
// the user clicked (a column title, a row's indicator, a cell, the corner)
// and copies that selection to the clipboard as text.
//
//   TPanDBGrid grid;
//   grid.SetDataSet(&query);
//   grid.SelectColumn(1); grid.CopySelection();
#pragma once
#include <QTableView>

#include <memory>

namespace velmora {

class TDacDataSet;
class TDataSetModel;

enum TGridSelectMode { gsmNone, gsmColumn, gsmRow, gsmCell, gsmAll };

struct TDBGridSelectOptions {
    TGridSelectMode Mode = gsmNone;
    int SelectedColumn = -1;
};

class TPanDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TPanDBGrid(QWidget* parent = nullptr);
    ~TPanDBGrid() override;

    TDataSetModel* Model() const { return FModel.get(); }
    void SetDataSet(TDacDataSet* dataSet);
    const TDBGridSelectOptions& SelectOptions() const { return FSelect; }

    // The clicks of the grid, callable directly.
    void SelectColumn(int column);
    void SelectRow(int row);
    void SelectCell(int row, int column);
    void SelectAllCells();

    // The text CopySelection puts on the clipboard; false when the user
    // cancelled a long copy.
    bool SelectionText(QString& text);
    void CopySelection();
    // Fits every column to its title and the rows fetched, at most `width`
    // pixels wide.
    void CapColumnWidths(int width = 200);

signals:
    // A click on a memo or var-bytes cell: its whole text.
    void LongValueClicked(const QString& text);

private:
    void CellClicked(const QModelIndex& index);
    void Reset();
    // Walks every row, fetching as needed; false when cancelled.
    bool WalkRows(const std::function<void(int row)>& visit);

    std::unique_ptr<TDataSetModel> FModel;
    TDBGridSelectOptions FSelect;
};

} // namespace velmora
