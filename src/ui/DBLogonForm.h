// The logon form of one database side: recent logons from the settings
// store, the side's settings, and the Connect button. TAccessLogonForm and
// TDBFLogonForm fill in the controls of their database type; the combined
// dialog TDBToDBLogonForm hosts one of each.
//
//   TAccessLogonForm form;
//   form.SetLogon(&logon, "Source");   // loads the last logon of the role
//   form.Connect();                    // what the Connect button does
#pragma once
#include <QWidget>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace velmora {

class TDacConnection;
class TDBLogon;
class TDBLogonOption;

enum TFormUseMode { fumConfig, fumSingleLogon, fumMultiLogon, fumSwitchLogon };

class TDBLogonForm : public QWidget {
    Q_OBJECT
public:
    explicit TDBLogonForm(QWidget* parent = nullptr);

    // Ties the form to a side's logon; `role` is "Source", "Dest" or "".
    // Loads the recent logons (LoadForm).
    void SetLogon(TDBLogon* logon, const std::string& role);
    TDBLogon* Logon() const { return FLogon; }
    TDacConnection* Connection() const;
    const std::string& RoleName() const { return FRole; }
    TFormUseMode FormUseMode() const { return FFormUseMode; }
    void SetFormUseMode(TFormUseMode mode);
    // "Connected." / "Not Connected." from the connection's state.
    void RefreshStatus();

    // The Connect button: validate, store the settings, connect, remember the
    // logon. Returns whether the connection is open; failures are shown.
    bool Connect();

    // --- operations of each database type ---
    virtual void LoadForm();
    virtual bool ValidateInput() = 0;
    virtual void BeforeConnect() {}
    virtual std::string GetFailureHint() const { return {}; }
    virtual void ShowOption(const TDBLogonOption& option) = 0;
    virtual void StoreOption(TDBLogonOption& option) = 0;

signals:
    void Connected();

protected:
    // Finds the controls every logon form has (lblConnect, btnConnect,
    // btnHelp, cbbRecentDatabases); call after setupUi.
    void BindCommonControls();
    TDBLogonOption& Option() const;
    void SetStatus(const QString& text, const QColor& color);

    QLabel* FlblConnect = nullptr;
    QPushButton* FbtnConnect = nullptr;
    QPushButton* FbtnHelp = nullptr;
    QComboBox* FcbbRecentDatabases = nullptr;

private:
    void RecentChosen(int index);
    void LoadEntry(const std::string& entry);
    void ShowHelp();

    TDBLogon* FLogon = nullptr;
    std::string FRole;
    TFormUseMode FFormUseMode = fumMultiLogon;
    bool FLoading = false;
};

// A logon form for a database type ("Access", "DBF"); raises for other types.
TDBLogonForm* NewLogonForm(const std::string& dbType, QWidget* parent);

} // namespace velmora
