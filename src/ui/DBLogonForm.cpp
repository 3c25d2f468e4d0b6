/*
 * Base logon form for one database side. BindCommonControls finds the shared controls by object
 * name, and SetLogon then fills the recent-logon combo from the logon option's entry names and
 * shows the saved entry for the role. Connect runs the logon sequence, and subclasses supply
 * validation, the option-to-controls transfer and an optional pre-connect step and failure hint.
 * FLoading keeps RecentChosen from reacting while the combo is changed in code. NewLogonForm picks
 * the subclass by canonical database type.
 */
#include "ui/DBLogonForm.h"

#include "core/DBNames.h"
#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "db/DBLogon.h"
#include "ui/AccessLogonForm.h"
#include "ui/DBFLogonForm.h"
#include "ui/UiUtil.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace velmora {

TDBLogonForm::TDBLogonForm(QWidget* parent) : QWidget(parent) {}

// SetFormUseMode, SetStatus and LoadForm use these pointers without checks, so this must run
// before SetLogon or SetFormUseMode.
void TDBLogonForm::BindCommonControls() {
    FlblConnect = FindControl<QLabel>(this, "lblConnect");
    FbtnConnect = FindControl<QPushButton>(this, "btnConnect");
    FbtnHelp = FindControl<QPushButton>(this, "btnHelp");
    FcbbRecentDatabases = FindControl<QComboBox>(this, "cbbRecentDatabases");
    connect(FbtnConnect, &QPushButton::clicked, this, [this] { Connect(); });
    connect(FbtnHelp, &QPushButton::clicked, this, &TDBLogonForm::ShowHelp);
    connect(FcbbRecentDatabases, &QComboBox::currentIndexChanged, this, &TDBLogonForm::RecentChosen);
}

TDacConnection* TDBLogonForm::Connection() const {
    return FLogon ? FLogon->GetConnection() : nullptr;
}

TDBLogonOption& TDBLogonForm::Option() const {
    return *FLogon->LogonOption();
}

void TDBLogonForm::SetLogon(TDBLogon* logon, const std::string& role) {
    FLogon = logon;
    FRole = role;
    LoadForm();
    RefreshStatus();
}

void TDBLogonForm::SetFormUseMode(TFormUseMode mode) {
    FFormUseMode = mode;
    // Config mode relabels the button and widens it 16 pixels past its size hint; switch mode
    // hides the status label and both buttons.
    FbtnConnect->setText(mode == fumConfig ? "Test Connection" : "Connect");
    if (mode == fumConfig) FbtnConnect->setMinimumWidth(FbtnConnect->sizeHint().width() + 16);
    if (mode == fumSingleLogon) setWindowTitle("Logon - Velmora");
    bool controls = mode != fumSwitchLogon;
    FlblConnect->setVisible(controls);
    FbtnConnect->setVisible(controls);
    FbtnHelp->setVisible(controls);
    RefreshStatus();
}

void TDBLogonForm::SetStatus(const QString& text, const QColor& color) {
    FlblConnect->setText(text);
    QPalette p = FlblConnect->palette();
    p.setColor(QPalette::WindowText, color);
    FlblConnect->setPalette(p);
}

// Connected shows dark green ("Successful!" in config mode); otherwise the label uses the normal
// text colour and is blank in config mode.
void TDBLogonForm::RefreshStatus() {
    TDacConnection* c = Connection();
    if (c && c->Connected())
        SetStatus(FFormUseMode == fumConfig ? "Successful!" : "Connected.", Qt::darkGreen);
    else
        SetStatus(FFormUseMode == fumConfig ? "" : "Not Connected.", palette().color(QPalette::WindowText));
}

void TDBLogonForm::LoadForm() {
    if (!FLogon) return;
    // Clearing and adding items emits currentIndexChanged, which RecentChosen ignores while
    // FLoading is set.
    FLoading = true;
    FcbbRecentDatabases->clear();
    std::vector<std::string> entries = Option().GetEntryNames();
    for (const std::string& e : entries)
        FcbbRecentDatabases->addItem(QStr(e));
    FLoading = false;
    if (entries.empty()) return;
    std::string last = Option().ReadLastEntry(FRole);
    int index = FcbbRecentDatabases->findText(QStr(last));
    // Falls back to the first entry when the role's last logon is no longer listed: with entries
    // "A", "B" and last "C", index -1 becomes 0 and "A" is loaded.
    if (index < 0) index = 0;
    FLoading = true;
    FcbbRecentDatabases->setCurrentIndex(index);
    FLoading = false;
    // Loaded explicitly because the index change above was kept from reaching RecentChosen.
    LoadEntry(StdStr(FcbbRecentDatabases->itemText(index)));
}

void TDBLogonForm::RecentChosen(int index) {
    // Index -1 comes from clearing the combo and is skipped.
    if (FLoading || index < 0 || !FLogon) return;
    LoadEntry(StdStr(FcbbRecentDatabases->itemText(index)));
}

// Reads the named entry into the shared option, then lets the subclass show it.
void TDBLogonForm::LoadEntry(const std::string& entry) {
    Option().LoadFromRegistry(entry);
    ShowOption(Option());
}

bool TDBLogonForm::Connect() {
    if (!FLogon || !ValidateInput()) return false;
    SetStatus("Connecting ...", palette().color(QPalette::WindowText));
    THourGlass hourglass;
    try {
        // A BeforeConnect failure is shown without the failure hint and is not logged.
        BeforeConnect();
    } catch (const std::exception& e) {
        SetStatus("Cannot Connect.", Qt::red);
        ShowError(this, QStr(e.what()));
        return false;
    }
    TDacConnection& c = *Connection();
    try {
        // A new logon replaces whatever this side was connected to.
        if (c.Connected()) FLogon->Disconnect();
        // The controls are stored into the option before it is applied to the connection, together
        // with the logon's SSH connection.
        StoreOption(Option());
        Option().ApplyToConnection(c, FLogon->SSHConnection());
        c.Connect();
        std::string name = FLogon->GetConnectionName();
        // The logon is saved and made the role's last entry only after the connection opened, so
        // failed logons are not remembered.
        Option().SaveToRegistry(name);
        Option().WriteLastEntry(FRole, name);
    } catch (const std::exception& e) {
        SetStatus("Cannot Connect.", Qt::red);
        // The subclass hint is appended to the error text, and the result is both logged and
        // shown.
        std::string message = e.what() + GetFailureHint();
        TLog::Global().Error(message);
        ShowError(this, QStr(message));
        return false;
    }
    RefreshStatus();
    emit Connected();
    if (FFormUseMode == fumSingleLogon) window()->close();
    return true;
}

void TDBLogonForm::ShowHelp() {
    std::string provider = Connection() ? Connection()->ProviderName() : std::string();
    std::string name = LowerCase(provider);
    // The provider name is lowercased into the help page name, "sql server" becoming "mssql"; for
    // example "Access" opens "logon/access_logon.html".
    if (name == "sql server") name = "mssql";
    OpenHelpTopic(this, QStr("logon/" + name + "_logon.html"));
}

TDBLogonForm* NewLogonForm(const std::string& dbType, QWidget* parent) {
    // Aliases are mapped to a canonical type first; any type other than Access or DBF throws with
    // the name as it was passed.
    std::string type = CanonicalDBType(dbType);
    if (type == "Access") return new TAccessLogonForm(parent);
    if (type == "DBF") return new TDBFLogonForm(parent);
    throw Exception("No logon form for database type " + dbType);
}

} // namespace velmora
