/*
 * Dialog hosting two logon forms, one per side, each made by NewLogonForm for that side's database
 * type and placed on the tabs of pgcDB. Both run in multi-logon mode with the roles "Source" and
 * "Dest", so each remembers its own last logon. Once the source connects, the dialog moves to the
 * target tab if the target is not connected yet. Ok accepts only when both connections are open.
 */
#include "ui/DBToDBLogonForm.h"

#include "dac/DacConnection.h"
#include "db/DBLogon.h"
#include "ui/DBLogonForm.h"
#include "ui/UiUtil.h"
#include "ui_DBToDBLogonForm.h"

namespace velmora {

namespace {

// The provider name is used in tab captions, messages and help page names.
std::string ProviderOf(TDBLogon* logon) {
    return logon->GetConnection()->ProviderName();
}

} // namespace

TDBToDBLogonForm::TDBToDBLogonForm(TDBLogon* source, TDBLogon* dest, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::DBToDBLogonForm>()), FSource(source), FDest(dest) {
    ui->setupUi(this);
    // NewLogonForm throws for unsupported types, and the exception leaves this constructor.
    FSourceForm = NewLogonForm(source->DBType(), ui->tsSource);
    FDestForm = NewLogonForm(dest->DBType(), ui->tsDest);
    ui->tsSource->layout()->addWidget(FSourceForm);
    ui->tsDest->layout()->addWidget(FDestForm);
    ui->pgcDB->setTabText(0, QStr(ProviderOf(source) + " (Source)"));
    ui->pgcDB->setTabText(1, QStr(ProviderOf(dest) + " (Target)"));
    FSourceForm->SetLogon(source, "Source");
    FDestForm->SetLogon(dest, "Dest");
    FSourceForm->SetFormUseMode(fumMultiLogon);
    FDestForm->SetFormUseMode(fumMultiLogon);
    // After the source connects, the target page is the next step.
    connect(FSourceForm, &TDBLogonForm::Connected, this, [this] {
        if (!FDest->GetConnection()->Connected()) ui->pgcDB->setCurrentIndex(1);
    });
    connect(ui->btnOk, &QPushButton::clicked, this, &TDBToDBLogonForm::OkClicked);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] {
        // The page is named after the provider, not after the tab caption.
        TDBLogon* logon = ui->pgcDB->currentIndex() == 0 ? FSource : FDest;
        // The whole path is lowercased, so provider "Access" opens "logon/access_logon.html".
        OpenHelpTopic(this, QStr("logon/" + ProviderOf(logon)).toLower() + "_logon.html");
    });
}

TDBToDBLogonForm::~TDBToDBLogonForm() = default;

bool TDBToDBLogonForm::BothConnected() const {
    return FSource->GetConnection()->Connected() && FDest->GetConnection()->Connected();
}

void TDBToDBLogonForm::OkClicked() {
    // Source is checked first, and the tab of the first unconnected side is shown.
    if (!FSource->GetConnection()->Connected()) {
        ui->pgcDB->setCurrentIndex(0);
        ShowMessage(this, QStr("Please log on to source " + ProviderOf(FSource)));
        return;
    }
    if (!FDest->GetConnection()->Connected()) {
        ui->pgcDB->setCurrentIndex(1);
        ShowMessage(this, QStr("Please log on to target " + ProviderOf(FDest)));
        return;
    }
    accept();
}

void TDBToDBLogonForm::showEvent(QShowEvent* e) {
    // Statuses are refreshed on every show, since connections may have changed while the dialog
    // was hidden.
    FSourceForm->RefreshStatus();
    FDestForm->RefreshStatus();
    QDialog::showEvent(e);
}

} // namespace velmora
