/*
 * Wraps a line edit and a browse button. The edit's full text is mirrored into its tool tip, and
 * whenever the edit loses focus its cursor goes back to position 0, so the start of a long path
 * stays in view. A file chosen through the dialog set up by SetDialog is put in the box and
 * reported through the same editingFinished signal as typing.
 */
#include "ui/FileNameEdit.h"

#include "ui/UiUtil.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace velmora {

TFileNameEdit::TFileNameEdit(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    FEdit = new QLineEdit;
    FEdit->setObjectName("edtFileName");
    FEdit->setMinimumWidth(260);
    // The filter sees the edit's focus loss, which eventFilter turns into ShowStart.
    FEdit->installEventFilter(this);
    FBrowse = new QToolButton;
    FBrowse->setObjectName("btnBrowse");
    FBrowse->setText("...");
    FBrowse->setToolTip("Browse");
    row->addWidget(FEdit, 1);
    row->addWidget(FBrowse);
    // Focusing this widget, for example by a tab stop or a label buddy, puts the focus in the line
    // edit.
    setFocusProxy(FEdit);
    connect(FBrowse, &QToolButton::clicked, this, &TFileNameEdit::Browse);
    connect(FEdit, &QLineEdit::editingFinished, this, &TFileNameEdit::editingFinished);
    connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& name) { FEdit->setToolTip(name); });
}

void TFileNameEdit::SetDialog(std::string filter, std::string defaultExt, TFileMode mode, QString caption) {
    FFilter = std::move(filter);
    FDefaultExt = std::move(defaultExt);
    FMode = mode;
    FCaption = std::move(caption);
}

QString TFileNameEdit::text() const {
    return FEdit->text();
}

void TFileNameEdit::setText(const QString& name) {
    FEdit->setText(name);
    // While the user is in the box the cursor is left alone; the focus-out filter moves it later.
    if (!FEdit->hasFocus()) ShowStart();
}

void TFileNameEdit::ShowStart() {
    // The folders a path starts with say more than the end a box would show.
    FEdit->setCursorPosition(0);
}

void TFileNameEdit::Browse() {
    QString current = FEdit->text().trimmed();
    QString name = FMode == fmOpen ? OpenFileName(this, FFilter, FDefaultExt, FCaption, current)
                                   : SaveFileName(this, FFilter, FDefaultExt, FCaption, current);
    // An empty name means the dialog was cancelled: the box keeps its text and nothing is emitted.
    if (name.isEmpty()) return;
    setText(name);
    emit editingFinished();
}

bool TFileNameEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit && event->type() == QEvent::FocusOut) ShowStart();
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora
