// The navigator above a result grid: first, prior, next and last row, and,
// for an editable result, Post (apply the cached edits) and Cancel (drop them).
//
//   nav->SetGrid(grid);
//   nav->SetEditButtons(true);
//   connect(nav, &TDataNavigator::PostClicked, ...);
#pragma once
#include <QWidget>

class QToolButton;

namespace velmora {

class TPanDBGrid;

class TDataNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TDataNavigator(QWidget* parent = nullptr);
    void SetGrid(TPanDBGrid* grid) { FGrid = grid; }
    void SetEditButtons(bool visible);
    void SetEditEnabled(bool enabled);

signals:
    void PostClicked();
    void CancelClicked();

private:
    void MoveTo(int row);
    TPanDBGrid* FGrid = nullptr;
    QToolButton* FPost;
    QToolButton* FCancel;
};

} // namespace velmora
