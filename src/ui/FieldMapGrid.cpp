/*
 * Edits the mapping from source columns to destination fields in a four-column grid: a tick to
 * include the row, the source name, a combo of destination fields, and an editable format combo
 * that is hidden while no formats are known. SetColumns and LoadFrom build the rows from FSource,
 * with FDest as the combo choices; AutoMap or LoadFrom then fills in destinations and formats.
 * SaveTo writes the ticked rows back to the options in row order, and Validate checks them before
 * that. Every row accessor expects a row that Rebuild created.
 */
#include "ui/FieldMapGrid.h"

#include "core/TextUtils.h"
#include "session/DestOptions.h"
#include "session/SourceOptions.h"

#include <QComboBox>

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

namespace velmora {

namespace {

// Column indexes of the grid, in display order.
enum { ColInclude, ColSource, ColDest, ColFormat };

QStringList ToQ(const std::vector<std::string>& v) {
    QStringList out;
    for (const std::string& s : v)
        out << QString::fromStdString(s);
    return out;
}

} // namespace

TFieldMapView::TFieldMapView(QTableWidget* grid, QWidget* form) : TDataConvertView(form), FGrid(grid) {
    FGrid->setColumnCount(4);
    FGrid->setHorizontalHeaderLabels({"Include", "File Column", "Table Field", "Date/Number Format"});
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->verticalHeader()->setVisible(false);
    FGrid->setColumnWidth(ColInclude, 60);
    FGrid->setColumnWidth(ColSource, 180);
    FGrid->setColumnWidth(ColDest, 180);
    FGrid->setColumnHidden(ColFormat, true);
}

int TFieldMapView::RowCount() const {
    return FGrid->rowCount();
}

bool TFieldMapView::Included(int row) const {
    return FGrid->item(row, ColInclude)->checkState() == Qt::Checked;
}

void TFieldMapView::SetIncluded(int row, bool on) {
    FGrid->item(row, ColInclude)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QString TFieldMapView::SourceField(int row) const {
    return FGrid->item(row, ColSource)->text();
}

QString TFieldMapView::DateFormat(int row) const {
    auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(row, ColFormat));
    // The format is trimmed, so a typed " yyyy-MM-dd " is saved without its blanks.
    return box ? box->currentText().trimmed() : QString();
}

void TFieldMapView::SetDateFormat(int row, const QString& format) {
    auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(row, ColFormat));
    if (box) box->setCurrentText(format);
}

void TFieldMapView::SetDateFormats(const QStringList& formats) {
    FFormats = formats;
    // An empty list hides the column, as happens for a destination table that has no structure.
    FGrid->setColumnHidden(ColFormat, formats.isEmpty());
    for (int r = 0; r < RowCount(); ++r)
        if (auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(r, ColFormat))) {
            QString current = box->currentText();
            box->clear();
            box->addItems(FFormats);
            // The text typed or chosen earlier is put back even when it is no longer in the list,
            // since the combo is editable.
            box->setCurrentText(current);
        }
}

void TFieldMapView::DestChosen(int row) {
    QString field = DestField(row);
    // Without a destination field or a suggester, the format is cleared.
    SetDateFormat(row, field.isEmpty() || !SuggestDateFormat ? QString() : SuggestDateFormat(row, field));
}

QString TFieldMapView::DestField(int row) const {
    auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(row, ColDest));
    return box ? box->currentText() : QString();
}

void TFieldMapView::SetDestField(int row, const QString& field) {
    auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(row, ColDest));
    // A name that is not in the list gives index -1, which leaves the combo empty.
    if (box) box->setCurrentIndex(box->findText(field));
}

void TFieldMapView::SetColumns(const std::vector<std::string>& sourceColumns,
                               const std::vector<std::string>& destFields) {
    QStringList src = ToQ(sourceColumns), dest = ToQ(destFields);
    // Unchanged lists keep the rows as they are, so the user's ticks and choices survive repeated
    // refreshes.
    if (src == FSource && dest == FDest && FGrid->rowCount() == src.size()) return;
    FSource = src;
    FDest = dest;
    Rebuild();
    AutoMap();
}

void TFieldMapView::Rebuild() {
    // The count goes to zero first so that all old items and cell widgets are dropped and not kept
    // in reused rows.
    FGrid->setRowCount(0);
    FGrid->setRowCount(static_cast<int>(FSource.size()));
    for (int r = 0; r < FSource.size(); ++r) {
        auto* inc = new QTableWidgetItem;
        inc->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        inc->setCheckState(Qt::Checked);
        FGrid->setItem(r, ColInclude, inc);
        auto* name = new QTableWidgetItem(FSource[r]);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        FGrid->setItem(r, ColSource, name);
        auto* box = new QComboBox;
        box->addItems(FDest);
        // No destination is chosen until AutoMap or LoadFrom sets one.
        box->setCurrentIndex(-1);
        FGrid->setCellWidget(r, ColDest, box);
        // A field chosen by hand gets the format detected for it.
        QObject::connect(box, &QComboBox::activated, box, [this, r] { DestChosen(r); });
        auto* format = new QComboBox;
        // The combo is editable so that a format outside the list can be typed.
        format->setEditable(true);
        format->addItems(FFormats);
        format->setCurrentIndex(-1);
        FGrid->setCellWidget(r, ColFormat, format);
    }
}

void TFieldMapView::AutoMap() {
    int rows = RowCount();
    // With no destination fields, every row is left unmapped.
    if (FDest.isEmpty()) return;
    for (int r = 0; r < rows; ++r) {
        QString name = SourceField(r).trimmed();
        auto find = [&](const QString& n) {
            for (const QString& f : FDest)
                if (f.compare(n, Qt::CaseInsensitive) == 0) return f;
            return QString();
        };
        // Three tries in order: the same name in any case; then the name with '.', ':' and '\'
        // replaced by '_', so "order.date" finds ORDER_DATE; then, when source and destination
        // counts are equal, the field in the same position.
        QString found = find(name);
        if (found.isEmpty()) {
            QString cleaned = name;
            cleaned.replace('.', '_').replace(':', '_').replace('\\', '_');
            found = find(cleaned);
        }
        if (found.isEmpty() && FDest.size() == rows) found = FDest[r];
        SetDestField(r, found);
        // A format is suggested for each mapped field and cleared for each unmapped one.
        DestChosen(r);
    }
}

void TFieldMapView::SelectAll(bool on) {
    for (int r = 0; r < RowCount(); ++r)
        SetIncluded(r, on);
}

void TFieldMapView::LoadFrom(const TSourceOptions& src, const TDestOptions& dest) {
    // Rows for every source column; ticked ones in selection order take the
    // destination fields in turn.
    FSource = ToQ(src.OriginColumns());
    // Rebuild uses the FDest of the last SetColumns, so only fields in that list can be restored.
    Rebuild();
    // The options have settled the selection (positions, or the saved names
    // of a table whose columns were reordered).
    bool anySelected = src.SelectedCount() > 0;
    for (int r = 0; r < RowCount(); ++r) {
        // k is the row's place in the saved selection, so k = 1 takes the second saved destination
        // field; a negative k means the row was not selected.
        int k = src.SelectedPosition(r);
        if (anySelected && k < 0) {
            SetIncluded(r, false);
            continue;
        }
        // With no saved selection, every row is ticked and row r takes field r.
        if (!anySelected) k = r;
        SetIncluded(r, true);
        // Rows past the saved fields stay ticked but get no destination, which Validate then
        // reports.
        if (k < dest.FieldCount()) {
            SetDestField(r, QString::fromStdString(dest.FieldName(k)));
            SetDateFormat(r, QString::fromStdString(dest.DateFormat(k)));
        }
    }
}

void TFieldMapView::SaveTo(TSourceOptions& src, TDestOptions& dest) const {
    // Both lists are rebuilt from scratch, so rows unticked since the last save drop out.
    src.ClearSelection();
    dest.ClearFields();
    for (int r = 0; r < RowCount(); ++r) {
        if (!Included(r)) continue;
        src.SelectColumn(r);
        // Each entry holds the row's field and its trimmed format; the last two values are the
        // same for every row.
        dest.AddFieldChecked({DestField(r).toStdString(), DateFormat(r).toStdString(), "NULL", false});
    }
}

QString TFieldMapView::Validate() const {
    int rows = RowCount();
    bool any = false;
    for (int r = 0; r < rows; ++r)
        any = any || Included(r);
    // Checks run in order: at least one row ticked, each ticked row mapped, no destination used
    // twice; the first failure focuses its cell.
    if (!any) return "please select table fields.";
    for (int r = 0; r < rows; ++r)
        if (Included(r) && DestField(r).isEmpty()) {
            FGrid->setCurrentCell(r, ColDest);
            return QString("please config field #%1").arg(r + 1);
        }
    // For a clash the later row is reported: rows 2 and 5 both mapped to id give "field #5 should
    // not same as field #2".
    for (int i = 0; i < rows; ++i)
        for (int j = i + 1; j < rows; ++j)
            if (Included(i) && Included(j) && DestField(i) == DestField(j)) {
                FGrid->setCurrentCell(j, ColDest);
                return QString("field #%1 should not same as field #%2 please change it.")
                    .arg(j + 1)
                    .arg(i + 1);
            }
    return {};
}

} // namespace velmora
