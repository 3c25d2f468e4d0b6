// A table model over an open data-access data set. Rows are fetched in the
// data set's blocks as the view scrolls (canFetchMore/fetchMore), never all
// at once; cells show the fields' text, NULL as a grey "(null)". With editing on, a cell edit goes into
// the data set's cache and the row is marked until the cache is applied.
//
//   TDataSetModel model;
//   model.SetDataSet(&query);      // after query.Open()
//   view->setModel(&model);
#pragma once
#include <QAbstractTableModel>

namespace velmora {

class TDacDataSet;

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows the data set (null or closed: empty). Call again after it was
    // reopened or closed.
    void SetDataSet(TDacDataSet* dataSet);
    TDacDataSet* DataSet() const { return FDataSet; }
    void SetEditable(bool v) { FEditable = v; }
    bool Editable() const { return FEditable; }
    // Re-reads the fetched rows (after apply or cancel of edits).
    void Refresh();
    // Fetches up to row `row` (0-based); returns whether it exists.
    bool EnsureRow(int row);
    // The text of a cell as copy and the viewer use it (whole memo text).
    QString CellText(int row, int col) const;
    // What a NULL cell shows (copy and the viewer give empty text).
    static QString NullText() { return QStringLiteral("(null)"); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    bool Active() const;
    bool IsNullCell(const QModelIndex& index) const;
    TDacDataSet* FDataSet = nullptr;
    int FRows = 0;
    bool FEditable = false;
};

} // namespace velmora
