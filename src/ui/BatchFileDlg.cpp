/*
 * Dialog that turns a saved session into a shell script which runs the program on it. The
 * constructor shows each logon's masked command line and wires the buttons. Create runs Validate,
 * then CreateBatchFile, which writes both logons into the session file and writes the script, and
 * then shows the script. Warn, ShowScript and Schedule are replaceable std::function members
 * through which every message box and the crontab hand-over go.
 */
#include "ui/BatchFileDlg.h"

#include "app/AppGlobals.h"
#include "app/ConvertSessionObjectFactory.h"
#include "core/ConvertKinds.h"
#include "db/LogonOption.h"
#include "platform/Exception.h"
#include "platform/SystemInfo.h"
#include "session/MyIniFile.h"
#include "ui/Crontab.h"
#include "ui/CrontabForm.h"
#include "ui/FileNameEdit.h"
#include "ui/TextViewerForm.h"
#include "ui/UiUtil.h"
#include "ui_BatchFileDlg.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace velmora {

namespace {

// The name with its extension replaced (or added).
QString WithExt(const QString& file, const QString& ext) {
    // The suffix is the text after the last dot: "/x/orders.uld" gives "/x/orders" plus ".log",
    // while "/x/orders" has no suffix and simply gets ".log" added.
    QFileInfo fi(file);
    QString base = fi.suffix().isEmpty() ? file : file.left(file.size() - fi.suffix().size() - 1);
    return base + "." + ext;
}

// Every kind's session files ("Session files (*.uld *.ulq ...)|*.uld;*.ulq;...").
std::string AllSessionFilesFilter() {
    // Builds two lists at once, blank-separated for the shown text and semicolon-separated for the
    // patterns; with kinds "uld" and "ulq" the result is "Session files (*.uld
    // *.ulq)|*.uld;*.ulq".
    std::string shown, patterns;
    for (const TConvertKind& kind : ConvertKinds()) {
        shown += std::string(shown.empty() ? "" : " ") + "*." + kind.Extension;
        patterns += std::string(patterns.empty() ? "" : ";") + "*." + kind.Extension;
    }
    return "Session files (" + shown + ")|" + patterns;
}

} // namespace

TBatchFileCreateDlg::TBatchFileCreateDlg(QWidget* parent, TLogonOption* source, TLogonOption* dest)
    : QDialog(parent), ExeName(ExecutablePath()), ui(std::make_unique<Ui::BatchFileCreateDlg>()),
      FSourceOption(source), FDestOption(dest) {
    ui->setupUi(this);
    // A side without logon settings has no row.
    ui->layForm->setRowVisible(ui->lblSourceDBType, source != nullptr);
    ui->layForm->setRowVisible(ui->lblDestDBType, dest != nullptr);
    if (source) {
        ui->lblSourceDBType->setText(QString::fromStdString(source->GetKindName()) + " (Source DB)");
        // WrapAnywhere lets the long option string break at any character inside the label.
        ui->lblSourceDBOptionString->setText(WrapAnywhere(MaskedCommandLine(*source)));
    }
    if (dest) {
        ui->lblDestDBType->setText(QString::fromStdString(dest->GetKindName()) + " (Target DB)");
        ui->lblDestDBOptionString->setText(WrapAnywhere(MaskedCommandLine(*dest)));
    }
    ui->edtSessionFile->SetDialog(AllSessionFilesFilter(), "", TFileNameEdit::fmOpen, "Session File");
    ui->edtLogFile->SetDialog("Log files (*.log)|*.log", "log", TFileNameEdit::fmSave, "Log File");
    ui->edtBatchFile->SetDialog("Shell scripts (*.sh)|*.sh", "sh", TFileNameEdit::fmSave, "Batch File");

    // The three hand-overs are set here to real dialogs; tests replace them to avoid modal
    // windows.
    Warn = [this](const QString& text) { QMessageBox::warning(this, "Create Batch File", text); };
    // Shown as text: opening a script with the desktop's handler may run it.
    ShowScript = [this](const QString& text) {
        TTextViewerForm viewer(this);
        viewer.ShowText(text);
    };
    Schedule = [this](const QString& script) {
        TCrontabForm cron(this);
        // The crontab entry is proposed for 02:00 every day, with the script path as its command.
        cron.TaskDialog()->SetTask(TCronTask{"0", "2", "*", "*", "*", script.toStdString()});
        // An accepted task is stored as a new entry (-1); the crontab window is shown either way.
        if (cron.TaskDialog()->exec() == QDialog::Accepted) cron.StoreTask(-1, cron.TaskDialog()->Task());
        cron.exec();
    };
    connect(ui->btnOK, &QPushButton::clicked, this, [this] {
        // The dialog closes only when the files were written; a failed Create leaves it open after
        // the warning.
        if (Create()) accept();
    });
    connect(ui->btnScheduleTask, &QPushButton::clicked, this, [this] {
        if (!Create()) return;
        // Scheduling uses the trimmed script name that Create has just written.
        Schedule(ui->edtBatchFile->text().trimmed());
        accept();
    });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->edtSessionFile, &TFileNameEdit::editingFinished, this, [this] {
        // A picked session file only proposes log and script names while both of those are still
        // empty, so names the user typed are never overwritten.
        if (ui->edtLogFile->text().isEmpty() && ui->edtBatchFile->text().isEmpty())
            SetSessionFile(ui->edtSessionFile->text().trimmed());
    });
}

TBatchFileCreateDlg::~TBatchFileCreateDlg() = default;

QLineEdit* TBatchFileCreateDlg::SessionEdit() const {
    return ui->edtSessionFile->LineEdit();
}
QLineEdit* TBatchFileCreateDlg::LogEdit() const {
    return ui->edtLogFile->LineEdit();
}
QLineEdit* TBatchFileCreateDlg::ScriptEdit() const {
    return ui->edtBatchFile->LineEdit();
}
TFileNameEdit* TBatchFileCreateDlg::SessionFileEdit() const {
    return ui->edtSessionFile;
}
TFileNameEdit* TBatchFileCreateDlg::ScriptFileEdit() const {
    return ui->edtBatchFile;
}

QString TBatchFileCreateDlg::MaskedCommandLine(TLogonOption& option) {
    // The password is replaced only for the call to GetCommandLine and put back right after, so
    // the option object ends up unchanged.
    std::string password = option.Password;
    if (!password.empty()) option.Password = "******";
    std::string text = option.GetCommandLine();
    option.Password = password;
    return QString::fromStdString(text);
}

QString TBatchFileCreateDlg::SourceOptionText() const {
    return FSourceOption ? MaskedCommandLine(*FSourceOption) : QString();
}

QString TBatchFileCreateDlg::DestOptionText() const {
    return FDestOption ? MaskedCommandLine(*FDestOption) : QString();
}

void TBatchFileCreateDlg::SetSessionFile(const QString& file) {
    ui->edtSessionFile->setText(file);
    // Proposes the log and the script beside the session file: "/x/orders.uld" gives
    // "/x/orders.log" and "/x/orders.sh".
    ui->edtLogFile->setText(WithExt(file, "log"));
    ui->edtBatchFile->setText(WithExt(file, "sh"));
}

QString TBatchFileCreateDlg::Validate() const {
    // The logon options are checked first, so their error comes before any file-name message.
    for (TLogonOption* option : {FSourceOption, FDestOption})
        if (option && !option->Validate()) return QString::fromStdString(option->ErrorText);
    QString session = ui->edtSessionFile->text().trimmed(), log = ui->edtLogFile->text().trimmed(),
            script = ui->edtBatchFile->text().trimmed();
    if (session.isEmpty()) return "Please enter sessoin file name.";
    if (log.isEmpty()) return "Please enter log file name.";
    if (script.isEmpty()) return "Please enter batch file name.";
    if (!QFileInfo(session).isFile()) return "The session file \"" + session + "\" does not exist.";
    // The session-type check runs only when a session factory is registered; without one, any
    // existing file passes.
    TConvertSessionObjectFactory* factory = AppGlobals().SessionObjectFactory;
    if (factory && !factory->IsSessionFile(session.toStdString()))
        return "\"" + session + "\" is not a session file.";
    // Paths are compared in absolute form, so "orders.uld" and "./orders.uld" count as the same
    // file.
    auto same = [&](const QString& other) {
        return QFileInfo(other).absoluteFilePath() == QFileInfo(session).absoluteFilePath();
    };
    if (same(log)) return "The log file must not be the session file.";
    if (same(script)) return "The batch file must not be the session file.";
    // Refused here as well as in ShellQuote, so the user sees a message before anything is
    // written.
    for (const QString& name : {session, log, script})
        if (name.contains('\n') || name.contains('\r'))
            return "\"" + name + "\": a file name cannot hold a line break.";
    return {};
}

std::string TBatchFileCreateDlg::ShellQuote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n' || c == '\r') throw Exception("A file name cannot hold a line break: " + text);
        if (c == '\\' || c == '$' || c == '`' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string TBatchFileCreateDlg::ScriptText(const std::string& exe, const std::string& session,
                                            const std::string& log) {
    // For exe "/opt/v", session "/x/a.uld" and log "/x/a.log" this gives "#!/bin/sh\n\"/opt/v\"
    // session=\"/x/a.uld\" logfile=\"/x/a.log\"\n".
    return "#!/bin/sh\n" + ShellQuote(exe) + "  session=" + ShellQuote(session) +
           " logfile=" + ShellQuote(log) + "\n";
}

void TBatchFileCreateDlg::CreateBatchFile() const {
    std::string session = ui->edtSessionFile->text().trimmed().toStdString();
    std::string script = ui->edtBatchFile->text().trimmed().toStdString();
    // The script text is built first, so a name with a line break raises before the session file
    // is touched.
    std::string text = ScriptText(ExeName, session, ui->edtLogFile->text().trimmed().toStdString());
    {
        // The block ends the ini object's life before the script is written.
        TMyIniFile ini(session);
        bool secret = false;
        if (FSourceOption) {
            FSourceOption->SaveToIni(ini, "SourceDB");
            // The session file is restricted to its owner only if a side both keeps its password
            // and has a non-empty one.
            secret = secret || (FSourceOption->SavePassword && !FSourceOption->Password.empty());
        }
        if (FDestOption) {
            FDestOption->SaveToIni(ini, "TargetDB");
            secret = secret || (FDestOption->SavePassword && !FDestOption->Password.empty());
        }
        if (secret) ini.RestrictToOwner();
    }
    QFile f(QString::fromStdString(script));
    // Truncate replaces an existing script; a short write is treated like a failed open and raises
    // with Qt's error text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        throw Exception(script + ": " + f.errorString().toStdString());
    f.close();
    // Execute bits for owner, group and others are added to whatever permissions the new file has.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

bool TBatchFileCreateDlg::Create() {
    // Validation messages and write errors both end in Warn and return false, which keeps the
    // dialog open.
    if (QString m = Validate(); !m.isEmpty()) {
        Warn(m);
        return false;
    }
    try {
        CreateBatchFile();
    } catch (const std::exception& e) {
        Warn(QString::fromUtf8(e.what()));
        return false;
    }
    QString script = ui->edtBatchFile->text().trimmed();
    QFile f(script);
    f.open(QIODevice::ReadOnly);
    // The script is read back from disk, so the text shown is what was written.
    ShowScript("File " + script + " Created.\n\n" + QString::fromUtf8(f.readAll()));
    return true;
}

} // namespace velmora
