#include "ui/StartTaskDlg.h"

#include "app/AppSettings.h"
#include "session/RecentList.h"
#include "ui/UiUtil.h"
#include "ui_StartTaskDlg.h"

#include <QMenu>
#include <QStyle>

namespace velmora {

const char* TStartTaskDlg::RecentKey(TConvertKind kind) {
    switch (kind) {
    case ckTableToTable:
        return "Software\\Corvanta\\Velmora\\TableSessions";
    case ckQueryToTable:
        return "Software\\Corvanta\\Velmora\\QuerySessions";
    case ckTableSetToTableSet:
        return "Software\\Corvanta\\Velmora\\AllSessions";
    case ckTableSetToTable:
        return "Software\\Corvanta\\Velmora\\SimilarTablesSessions";
    }
    return "";
}

TStartTaskDlg::TStartTaskDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::StartTaskDlg>()) {
    ui->setupUi(this);
    ui->chkNotShow->setChecked(!TAppSettings::ShowLaunch());
    connect(ui->chkNotShow, &QCheckBox::toggled, this, [](bool on) { TAppSettings::SetNotShowLaunch(on); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);

    QCommandLinkButton* wizards[] = {ui->lnkWizardTable, ui->lnkWizardQuery, ui->lnkWizardAll,
                                     ui->lnkWizardSimilar};
    QCommandLinkButton* sessions[] = {ui->lnkSessionTable, ui->lnkSessionQuery, ui->lnkSessionAll,
                                      ui->lnkSessionSimilar};
    QToolButton* recents[] = {ui->btnRecentTable, ui->btnRecentQuery, ui->btnRecentAll, ui->btnRecentSimilar};
    QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView,
                                      QStyle::SP_DirIcon, QStyle::SP_FileDialogListView};
    for (int i = 0; i < 4; ++i) {
        auto kind = static_cast<TConvertKind>(i);
        wizards[i]->setIcon(style()->standardIcon(icons[i]));
        sessions[i]->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
        connect(wizards[i], &QPushButton::clicked, this, [this, kind] {
            accept();
            emit WizardChosen(kind);
        });
        connect(sessions[i], &QPushButton::clicked, this, [this, kind] {
            accept();
            emit SessionChosen(kind, {});
        });
        auto* menu = new QMenu(recents[i]);
        for (const std::string& file : TRecentList(RecentKey(kind)).Items()) {
            QString f = QStr(file);
            menu->addAction(f, this, [this, kind, f] {
                accept();
                emit SessionChosen(kind, f);
            });
        }
        recents[i]->setMenu(menu);
        recents[i]->setEnabled(!menu->isEmpty());
    }
}

TStartTaskDlg::~TStartTaskDlg() = default;

} // namespace velmora
