/*
 * Record navigation bar over a grid and its data set model. First, prior, next and last all go
 * through MoveTo, which loads rows as needed and keeps the current column. Post and Cancel
 * buttons, hidden until SetEditButtons(true), are forwarded to PostClicked and CancelClicked.
 */
#include "ui/DataNavigator.h"

#include "ui/DataSetModel.h"
#include "ui/PanDBGrid.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace velmora {

namespace {

// The button is added to the parent's layout, so that layout must exist first.
QToolButton* NavButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    parent->layout()->addWidget(b);
    return b;
}

} // namespace

TDataNavigator::TDataNavigator(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    connect(NavButton(this, "btnFirst", "First record", QStyle::SP_MediaSkipBackward), &QToolButton::clicked,
            this, [this] { MoveTo(0); });
    connect(NavButton(this, "btnPrior", "Prior record", QStyle::SP_MediaSeekBackward), &QToolButton::clicked,
            this, [this] { MoveTo(FGrid ? FGrid->currentIndex().row() - 1 : 0); });
    connect(NavButton(this, "btnNext", "Next record", QStyle::SP_MediaSeekForward), &QToolButton::clicked,
            this, [this] { MoveTo(FGrid ? FGrid->currentIndex().row() + 1 : 0); });
    connect(NavButton(this, "btnLast", "Last record", QStyle::SP_MediaSkipForward), &QToolButton::clicked,
            this, [this] { MoveTo(-1); });
    FPost = NavButton(this, "btnPost", "Post edit", QStyle::SP_DialogApplyButton);
    FCancel = NavButton(this, "btnCancel", "Cancel edit", QStyle::SP_DialogCancelButton);
    connect(FPost, &QToolButton::clicked, this, &TDataNavigator::PostClicked);
    connect(FCancel, &QToolButton::clicked, this, &TDataNavigator::CancelClicked);
    // The stretch keeps the buttons packed to the left.
    lay->addStretch(1);
    SetEditButtons(false);
}

void TDataNavigator::SetEditButtons(bool visible) {
    FPost->setVisible(visible);
    FCancel->setVisible(visible);
}

void TDataNavigator::SetEditEnabled(bool enabled) {
    FPost->setEnabled(enabled);
    FCancel->setEnabled(enabled);
}

void TDataNavigator::MoveTo(int row) {
    if (!FGrid) return;
    TDataSetModel* m = FGrid->Model();
    // Fetches every remaining batch first, so Last can take long on large results.
    if (row < 0) { // last: fetch to the end (the user asked for it)
        while (m->canFetchMore({}))
            m->fetchMore({});
        row = m->rowCount() - 1;
    }
    // When EnsureRow reports the row is not available, the move goes to the last loaded row: row
    // 10 with 8 rows becomes 7, and an empty model gives -1 and no move.
    if (!m->EnsureRow(row)) row = m->rowCount() - 1;
    if (row < 0) return;
    // The current column is kept, or column 0 when there is no current index.
    int col = std::max(0, FGrid->currentIndex().column());
    FGrid->setCurrentIndex(m->index(row, col));
    FGrid->scrollTo(m->index(row, col));
}

} // namespace velmora
