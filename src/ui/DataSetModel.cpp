/*
 * Serves an open data set to a Qt view as a flat table whose row count grows only as fetchMore
 * pulls further blocks. Every cell read first moves the data set's cursor with SetRecNo(row + 1),
 * because the data set counts records from 1, and then reads the field, so no read relies on where
 * an earlier read left the cursor. data chooses between text, the NULL look and the pending-row
 * colour by role, while setData writes one field through Edit and Post. FRows is the number of
 * rows the view knows, and it changes only inside a model reset or a row insertion.
 */
#include "ui/DataSetModel.h"

#include "dac/DacDataSet.h"
#include "ui/StatementProgress.h"
#include "ui/UiUtil.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace velmora {

namespace {

// Display text longer than this, and any memo text, is cut to this many characters; the edit role
// keeps the whole value.
constexpr int kShownChars = 256; // a cell shows the start of a long value

// Memo kinds are always cut and flattened for display, even when short, because they can hold line
// breaks.
bool IsMemo(TFieldType t) {
    return t == ftMemo || t == ftWideMemo || t == ftFmtMemo;
}

} // namespace

bool TDataSetModel::Active() const {
    return FDataSet && FDataSet->Active();
}

void TDataSetModel::SetDataSet(TDacDataSet* dataSet) {
    beginResetModel();
    FDataSet = dataSet;
    // Rows fetched before this call appear at once; a null or closed data set gives zero rows.
    FRows = Active() ? FDataSet->FetchedCount() : 0;
    endResetModel();
}

void TDataSetModel::Refresh() {
    SetDataSet(FDataSet);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FRows;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !Active() ? 0 : FDataSet->FieldCount();
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const {
    // No fetching while a statement runs: SQLite must not be re-entered
    // from the events its progress handler lets through.
    return !parent.isValid() && Active() && !FDataSet->AllFetched() && !TStatementProgress::Current();
}

void TDataSetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // Asks for one more block: with 100 rows shown and a block size of 50, want is 150; a block
    // size below 1 still asks for one more row.
    int want = FRows + std::max(1, FDataSet->FetchRows());
    try {
        FDataSet->SetRecNo(want); // fetches up to `want` rows
    } catch (const std::exception&) {
        // Fewer rows than asked for: the source ended.
    }
    // The count is read back rather than taken from want: if the source holds only 120 rows, rows
    // 100 to 119 are inserted and FRows becomes 120.
    int now = FDataSet->FetchedCount();
    if (now > FRows) {
        beginInsertRows({}, FRows, now - 1);
        FRows = now;
        endInsertRows();
    }
}

bool TDataSetModel::EnsureRow(int row) {
    // Each pass fetches one block, so reaching row 1000 from 100 rows with blocks of 50 takes 18
    // passes; the loop stops early while a statement runs or once all rows are in.
    while (row >= FRows && canFetchMore({}))
        fetchMore({});
    return row < FRows;
}

QString TDataSetModel::CellText(int row, int col) const {
    if (!Active() || row < 0 || row >= FRows) return {};
    FDataSet->SetRecNo(row + 1);
    const TDacField& f = FDataSet->Fields(col);
    // Var-bytes values become upper-case hex, two characters per byte, so the bytes 0x0A 0xFF read
    // "0AFF".
    if (f.DataType() == ftVarBytes)
        return QString::fromLatin1(QByteArray::fromStdString(f.AsBytes()).toHex().toUpper());
    return QStr(f.AsString());
}

bool TDataSetModel::IsNullCell(const QModelIndex& index) const {
    // A failure to reach the row or field counts as not NULL, so the cell keeps the normal look
    // and the DisplayRole text shows the error.
    try {
        FDataSet->SetRecNo(index.row() + 1);
        return FDataSet->Fields(index.column()).IsNull();
    } catch (const std::exception&) {
        return false;
    }
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !Active()) return {};
    if (role == Qt::BackgroundRole) {
        // A row whose edits are still in the data set's cache gets a yellow background until the
        // cache is applied or dropped.
        if (FDataSet->RowPending(index.row() + 1)) return QBrush(QColor(255, 243, 176));
        return {};
    }
    // NULL reads "(null)" in grey italics, so it is never taken for empty text.
    if (role == Qt::ForegroundRole || role == Qt::FontRole) {
        if (!IsNullCell(index)) return {};
        if (role == Qt::ForegroundRole) return QBrush(QColor(128, 128, 128));
        QFont italic;
        italic.setItalic(true);
        return italic;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    try {
        FDataSet->SetRecNo(index.row() + 1);
        const TDacField& f = FDataSet->Fields(index.column());
        // The edit role gives empty text for NULL, so an editor opens blank and not with "(null)".
        if (f.IsNull()) return role == Qt::EditRole ? QString() : NullText();
        // Binary kinds other than var-bytes show a fixed placeholder; var-bytes go on to the hex
        // text of CellText.
        if (IsBinaryFieldType(f.DataType()) && f.DataType() != ftVarBytes) return QString("(BLOB)");
        QString text = CellText(index.row(), index.column());
        if (role == Qt::DisplayRole && (IsMemo(f.DataType()) || text.size() > kShownChars)) {
            text = text.left(kShownChars);
            // Line breaks become blanks so a cut value stays on one line of the grid.
            text.replace('\n', ' ').replace('\r', ' ');
        }
        return text;
    } catch (const std::exception& e) {
        // A read error becomes the cell's text and is not thrown into the view.
        return QStr(e.what());
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) return section + 1; // the record number
    if (!Active() || section >= FDataSet->FieldCount()) return {};
    return QStr(FDataSet->Fields(section).FieldName());
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (FEditable && Active() && index.isValid() && !FDataSet->Fields(index.column()).ReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !FEditable || !Active() || !index.isValid()) return false;
    try {
        FDataSet->SetRecNo(index.row() + 1);
        FDataSet->Edit();
        TDacField& f = FDataSet->Fields(index.column());
        QString text = value.toString();
        // Empty input on a non-string field stores NULL; on a string field it stores the empty
        // string.
        if (text.isEmpty() && !IsStringFieldType(f.DataType()))
            f.SetNull();
        else
            f.SetAsString(StdStr(text));
        FDataSet->Post();
    } catch (const std::exception& e) {
        // Cancel drops the half-made edit so the data set is not left in edit state.
        FDataSet->Cancel();
        ShowError(QApplication::activeWindow(), QStr(e.what()));
        return false;
    }
    // The whole row is reported changed because the pending-row background spans every column.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

} // namespace velmora
