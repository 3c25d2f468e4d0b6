#pragma once
// "Create Batch File": turns a saved session into a POSIX shell script that
// runs it from the command line. Both logons are stored into the session
// file (owner-only when a password is kept); the shown option strings mask
// the password. "Create && Schedule Task" hands the script to the crontab
// window.
//
//   TBatchFileCreateDlg dlg(parent, sourceLogon, destLogon);
//   dlg.SetSessionFile("/x/orders.uld");   // proposes orders.log, orders.sh
//   dlg.exec();
//
//   std::string script = TBatchFileCreateDlg::ScriptText(exe, session, log);
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class BatchFileCreateDlg;
}
class QLineEdit;

namespace velmora {

class TFileNameEdit;
class TLogonOption;

class TBatchFileCreateDlg : public QDialog {
    Q_OBJECT
public:
    TBatchFileCreateDlg(QWidget* parent, TLogonOption* source, TLogonOption* dest);
    ~TBatchFileCreateDlg() override;

    void SetSessionFile(const QString& file);
    // The boxes of the three file-name edits (each with its browse button).
    QLineEdit* SessionEdit() const;
    QLineEdit* LogEdit() const;
    QLineEdit* ScriptEdit() const;
    TFileNameEdit* SessionFileEdit() const;
    TFileNameEdit* ScriptFileEdit() const;
    QString SourceOptionText() const;
    QString DestOptionText() const;

    // "" when the files can be written, else the message.
    QString Validate() const;
    // Stores the logons into the session file and writes the script; raises
    // with the file and the cause on failure.
    void CreateBatchFile() const;
    // The script: "#!/bin/sh", then the quoted program, two blanks and the
    // arguments. Raises for a name holding a line break.
    static std::string ScriptText(const std::string& exe, const std::string& session, const std::string& log);
    // `text` between double quotes, with \ $ ` " escaped for the shell.
    static std::string ShellQuote(const std::string& text);
    // The option's command-line pairs with its password shown as "******".
    static QString MaskedCommandLine(TLogonOption& option);

    // Message boxes and the scheduling hand-over (tests replace them).
    std::function<void(const QString&)> Warn;
    // "File ... Created." with the script, in one window shown once.
    std::function<void(const QString& text)> ShowScript;
    std::function<void(const QString& script)> Schedule;
    // The program the script runs (the running executable by default).
    std::string ExeName;

private:
    bool Create();
    std::unique_ptr<Ui::BatchFileCreateDlg> ui;
    TLogonOption* FSourceOption;
    TLogonOption* FDestOption;
};

} // namespace velmora
