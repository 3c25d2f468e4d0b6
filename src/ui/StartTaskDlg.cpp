/*
 * Builds the start dialog at run time from the conversion kind catalogue: for each kind a wizard
 * link in one group, and in the other a row with an open-session link and a button that pops up
 * that kind's recent files. Each link and menu action calls accept before emitting its signal,
 * passing the kind's type string. The "Do not show" box writes the setting as soon as it is
 * toggled, not when the dialog closes.
 */
#include "ui/StartTaskDlg.h"

#include "app/AppSettings.h"
#include "core/ConvertKinds.h"
#include "session/RecentList.h"
#include "ui/UiUtil.h"
#include "ui_StartTaskDlg.h"

#include <QCommandLinkButton>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace velmora {

namespace {

// A file for one table, a detailed list for a query, a folder for tables
// into tables, a list for similar tables into one.
QStyle::StandardPixmap IconOf(const TConvertKind& kind) {
    switch (kind.Shape) {
    case cs1To1:
        // A 1-to-1 kind whose first step is the open-query page gets the detailed-view icon; any
        // other 1-to-1 kind gets the plain file icon.
        return kind.Steps[0].Page == wpOpenQuery ? QStyle::SP_FileDialogDetailedView : QStyle::SP_FileIcon;
    case csNTo1:
        return QStyle::SP_FileDialogListView;
    case csNToN:
        return QStyle::SP_DirIcon;
    }
    // Reached only for a Shape value outside the three handled cases.
    return QStyle::SP_FileIcon;
}

} // namespace

TStartTaskDlg::TStartTaskDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::StartTaskDlg>()) {
    ui->setupUi(this);
    // The box shows the inverse of ShowLaunch: checked means the dialog is not shown on start.
    ui->chkNotShow->setChecked(!TAppSettings::ShowLaunch());
    connect(ui->chkNotShow, &QCheckBox::toggled, this, [](bool on) { TAppSettings::SetNotShowLaunch(on); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // One wizard link and one open-session row per kind, above each group's spacer.
    int row = 0;
    for (const TConvertKind& kind : ConvertKinds()) {
        const QString type = QStr(kind.ConvertType);
        auto* wizard = new QCommandLinkButton(kind.StartCaption, ui->grpWizard);
        wizard->setObjectName("lnkWizard" + type);
        wizard->setIcon(style()->standardIcon(IconOf(kind)));
        connect(wizard, &QPushButton::clicked, this, [this, type] {
            accept();
            emit WizardChosen(type);
        });
        ui->layWizard->insertWidget(row, wizard);

        auto* session = new QCommandLinkButton(kind.StartCaption, ui->grpSession);
        session->setObjectName("lnkSession" + type);
        session->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
        connect(session, &QPushButton::clicked, this, [this, type] {
            accept();
            emit SessionChosen(type, {});
        });
        auto* recent = new QToolButton(ui->grpSession);
        recent->setObjectName("btnRecent" + type);
        recent->setText("...");
        recent->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(recent);
        // One action per recent file; f is captured by value so each action emits its own path,
        // while the session link above emits an empty one.
        for (const std::string& file : TRecentList::OfKind(kind).Items()) {
            QString f = QStr(file);
            menu->addAction(f, this, [this, type, f] {
                accept();
                emit SessionChosen(type, f);
            });
        }
        recent->setMenu(menu);
        // With no recent files the button is disabled instead of popping up an empty menu.
        recent->setEnabled(!menu->isEmpty());
        auto* line = new QHBoxLayout;
        line->addWidget(session);
        line->addWidget(recent);
        ui->laySession->insertLayout(row, line);
        ++row;
    }
}

TStartTaskDlg::~TStartTaskDlg() = default;

} // namespace velmora
