/*
 * A table view over a data-set model that records which kind of click made the selection in
 * FSelect: a column title, a row header, a cell or the corner button. It turns that record into
 * clipboard text. Header, cell and corner clicks are routed to the Select methods. SelectionText
 * reads cells through the model, and for column and whole-grid copies it walks and fetches every
 * row under a cancellable progress dialog. Afterwards it puts the data set back on the row that
 * was current.
 */
#include "ui/PanDBGrid.h"

#include "dac/DacDataSet.h"
#include "ui/DataSetModel.h"
#include "ui/UiUtil.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProgressDialog>

namespace velmora {

TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent), FModel(std::make_unique<TDataSetModel>()) {
    setModel(FModel.get());
    verticalHeader()->setMinimumWidth(30);
    // Rows have a fixed height of one text line plus 6 pixels, so a 14-pixel font gives 20-pixel
    // rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::SelectColumn);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::SelectRow);
    connect(this, &QTableView::clicked, this, &TPanDBGrid::CellClicked);
    // This is the corner button QTableView places between the headers. Clicking it selects every
    // cell.
    if (auto* corner = findChild<QAbstractButton*>())
        connect(corner, &QAbstractButton::clicked, this, &TPanDBGrid::SelectAllCells);
}

TPanDBGrid::~TPanDBGrid() {
    // The model is detached before the FModel member deletes it, so the base view never holds a
    // pointer to a destroyed model.
    setModel(nullptr);
}

void TPanDBGrid::SetDataSet(TDacDataSet* dataSet) {
    FModel->SetDataSet(dataSet);
    // A new data set clears the remembered selection, so a copy never uses a column index from the
    // old result.
    Reset();
}

void TPanDBGrid::Reset() {
    FSelect = {};
}

void TPanDBGrid::SelectColumn(int column) {
    FSelect.Mode = gsmColumn;
    FSelect.SelectedColumn = column;
    setSelectionBehavior(QAbstractItemView::SelectItems);
    clearSelection();
    // The selection runs from the first row to the last. The max keeps the bottom row at 0 when
    // the model has no rows.
    selectionModel()->select(
        QItemSelection(FModel->index(0, column), FModel->index(std::max(0, FModel->rowCount() - 1), column)),
        QItemSelectionModel::Select);
}

void TPanDBGrid::SelectRow(int row) {
    FSelect.Mode = gsmRow;
    FSelect.SelectedColumn = -1;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The current index moves to this row, because SelectionText copies the row under
    // currentIndex().
    setCurrentIndex(FModel->index(row, 0));
    selectRow(row);
}

void TPanDBGrid::SelectCell(int row, int column) {
    FSelect.Mode = gsmCell;
    FSelect.SelectedColumn = column;
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setCurrentIndex(FModel->index(row, column));
}

void TPanDBGrid::SelectAllCells() {
    // A second corner click leaves the existing selection untouched.
    if (FSelect.Mode == gsmAll) return;
    FSelect.Mode = gsmAll;
    FSelect.SelectedColumn = -1;
    setSelectionBehavior(QAbstractItemView::SelectItems);
    selectionModel()->select(
        QItemSelection(FModel->index(0, 0), FModel->index(std::max(0, FModel->rowCount() - 1),
                                                          std::max(0, FModel->columnCount() - 1))),
        QItemSelectionModel::Select);
}

void TPanDBGrid::CellClicked(const QModelIndex& index) {
    if (!index.isValid()) return;
    SelectCell(index.row(), index.column());
    TDacDataSet* ds = FModel->DataSet();
    if (!ds || !ds->Active()) return;
    // The view's column number is used directly as the field index. Only memo, wide memo and
    // var-bytes cells emit their full text.
    TFieldType t = ds->Fields(index.column()).DataType();
    if (t == ftMemo || t == ftWideMemo || t == ftVarBytes)
        emit LongValueClicked(FModel->CellText(index.row(), index.column()));
}

bool TPanDBGrid::WalkRows(const std::function<void(int row)>& visit) {
    // Whole-result copies may have to fetch many rows: show progress that
    // can cancel once it takes noticeable time.
    QProgressDialog progress("Copying rows...", "Cancel", 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    // With a range of 0 to 0 the dialog shows a busy indicator. It only appears once the walk has
    // lasted 500 ms.
    progress.setMinimumDuration(500);
    QElapsedTimer tick;
    tick.start();
    for (int row = 0; FModel->EnsureRow(row); ++row) {
        visit(row);
        // Events are processed at most every 20 ms. That lets Cancel clicks and repaints through
        // without slowing every row.
        if (tick.elapsed() >= 20) {
            progress.setLabelText(QString("Copying rows... %1").arg(row + 1));
            QCoreApplication::processEvents();
            if (progress.wasCanceled()) return false;
            tick.restart();
        }
    }
    return true;
}

bool TPanDBGrid::SelectionText(QString& text) {
    text.clear();
    TDacDataSet* ds = FModel->DataSet();
    // With no active data or no rows, the empty text counts as success, so CopySelection leaves
    // the clipboard alone.
    if (!ds || !ds->Active() || ds->IsEmpty()) return true;
    // With no current index, row() is -1, so the first row is used instead.
    int current = std::max(0, currentIndex().row());
    int cols = FModel->columnCount();
    bool done = true;
    // Repaints are held off while rows are fetched and read.
    setUpdatesEnabled(false);
    switch (FSelect.Mode) {
    case gsmColumn:
        // A column copy gives the title and then each cell, one per line with CRLF. For example,
        // title "Name" over rows A and B gives "Name\r\nA\r\nB\r\n".
        text =
            FModel->headerData(FSelect.SelectedColumn, Qt::Horizontal, Qt::DisplayRole).toString() + "\r\n";
        done = WalkRows([&](int row) { text += FModel->CellText(row, FSelect.SelectedColumn) + "\r\n"; });
        break;
    // A row copy uses only the current row, joined with tabs and with no line ending.
    case gsmRow: {
        QStringList values;
        for (int c = 0; c < cols; ++c)
            values << FModel->CellText(current, c);
        text = values.join('\t');
        break;
    }
    case gsmCell:
        text = FModel->CellText(current, FSelect.SelectedColumn);
        break;
    case gsmAll: {
        QStringList titles;
        for (int c = 0; c < cols; ++c)
            titles << FModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        text = titles.join('\t') + "\r\n";
        done = WalkRows([&](int row) {
            QStringList values;
            for (int c = 0; c < cols; ++c)
                values << FModel->CellText(row, c);
            text += values.join('\t') + "\r\n";
        });
        break;
    }
    case gsmNone:
        break;
    }
    ds->SetRecNo(current + 1); // the current row stays where it was
    setUpdatesEnabled(true);
    // A cancelled copy returns no partial text.
    if (!done) text.clear();
    return done;
}

void TPanDBGrid::CopySelection() {
    if (FSelect.Mode == gsmNone) return;
    THourGlass hourglass;
    QString text;
    if (SelectionText(text) && !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TPanDBGrid::CapColumnWidths(int width) {
    // Every fetched row counts, not only those on screen (none before the
    // grid is laid out).
    horizontalHeader()->setResizeContentsPrecision(-1);
    resizeColumnsToContents();
    // For example, with width 200 a column measured at 350 pixels is cut to 200, while one at 80
    // keeps its width.
    for (int c = 0; c < FModel->columnCount(); ++c)
        if (columnWidth(c) > width) setColumnWidth(c, width);
}

} // namespace velmora
