// The combined logon dialog "Velmora Logon": the source and the target logon
// forms on two tabs. Ok closes only when both sides are connected.
//
//   TDBToDBLogonForm dlg(sourceLogon, destLogon, parent);
//   dlg.exec();
//   if (dlg.BothConnected()) ...
#pragma once
#include <QDialog>

#include <memory>

namespace Ui {
class DBToDBLogonForm;
}

namespace velmora {

class TDBLogon;
class TDBLogonForm;

class TDBToDBLogonForm : public QDialog {
    Q_OBJECT
public:
    TDBToDBLogonForm(TDBLogon* source, TDBLogon* dest, QWidget* parent = nullptr);
    ~TDBToDBLogonForm() override;

    TDBLogonForm* SourceForm() const { return FSourceForm; }
    TDBLogonForm* DestForm() const { return FDestForm; }
    bool BothConnected() const;
    // What Ok does: accept when both are connected, else switch to the page
    // concerned and say so.
    void OkClicked();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::DBToDBLogonForm> ui;
    TDBLogon* FSource;
    TDBLogon* FDest;
    TDBLogonForm* FSourceForm;
    TDBLogonForm* FDestForm;
};

} // namespace velmora
