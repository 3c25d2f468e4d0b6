#include "ui/BatchFileDlg.h"

#include "app/AppGlobals.h"
#include "app/ConvertSessionObjectFactory.h"
#include "db/LogonOption.h"
#include "platform/Exception.h"
#include "platform/SystemInfo.h"
#include "session/MyIniFile.h"
#include "ui/Crontab.h"
#include "ui/CrontabForm.h"
#include "ui/TextViewerForm.h"
#include "ui/UiUtil.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

QLineEdit* FileEdit(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setMinimumWidth(420);
    return e;
}

QLabel* WrapLabel(const char* name, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}

// The name with its extension replaced (or added).
QString WithExt(const QString& file, const QString& ext) {
    QFileInfo fi(file);
    QString base = fi.suffix().isEmpty() ? file : file.left(file.size() - fi.suffix().size() - 1);
    return base + "." + ext;
}

} // namespace

TBatchFileCreateDlg::TBatchFileCreateDlg(QWidget* parent, TLogonOption* source, TLogonOption* dest)
    : QDialog(parent), ExeName(ExecutablePath()), FSourceOption(source), FDestOption(dest) {
    setObjectName("BatchFileCreateDlg");
    setWindowTitle("Create Batch File");
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    if (source) {
        form->addRow(
            WrapLabel("lblSourceDBType", QString::fromStdString(source->GetKindName()) + " (Source DB)"),
            WrapLabel("lblSourceDBOptionString", MaskedCommandLine(*source)));
    }
    if (dest) {
        form->addRow(WrapLabel("lblDestDBType", QString::fromStdString(dest->GetKindName()) + " (Target DB)"),
                     WrapLabel("lblDestDBOptionString", MaskedCommandLine(*dest)));
    }
    FSession = FileEdit("edtSessionFile");
    FLog = FileEdit("edtLogFile");
    FScript = FileEdit("edtBatchFile");
    form->addRow("Session File", FSession);
    form->addRow("Log File", FLog);
    form->addRow("Batch File", FScript);
    lay->addLayout(form);
    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    auto* schedule = buttons->addButton("Create && Schedule Task", QDialogButtonBox::ActionRole);
    schedule->setObjectName("btnScheduleTask");
    auto* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnCancel");
    lay->addWidget(buttons);

    Warn = [this](const QString& text) { QMessageBox::warning(this, "Create Batch File", text); };
    // Shown as text: opening a script with the desktop's handler may run it.
    ShowScript = [this](const QString& text) {
        TTextViewerForm viewer(this);
        viewer.ShowText(text);
        viewer.exec();
    };
    Schedule = [this](const QString& script) {
        TCrontabForm cron(this);
        cron.TaskDialog()->SetTask(TCronTask{"0", "2", "*", "*", "*", script.toStdString()});
        if (cron.TaskDialog()->exec() == QDialog::Accepted) cron.StoreTask(-1, cron.TaskDialog()->Task());
        cron.exec();
    };
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Create()) accept();
    });
    connect(schedule, &QPushButton::clicked, this, [this] {
        if (!Create()) return;
        Schedule(FScript->text().trimmed());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FSession, &QLineEdit::editingFinished, this, [this] {
        if (FLog->text().isEmpty() && FScript->text().isEmpty()) SetSessionFile(FSession->text().trimmed());
    });
}

QString TBatchFileCreateDlg::MaskedCommandLine(TLogonOption& option) {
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
    FSession->setText(file);
    FLog->setText(WithExt(file, "log"));
    FScript->setText(WithExt(file, "sh"));
}

QString TBatchFileCreateDlg::Validate() const {
    for (TLogonOption* option : {FSourceOption, FDestOption})
        if (option && !option->Validate()) return QString::fromStdString(option->ErrorText);
    QString session = FSession->text().trimmed(), log = FLog->text().trimmed(),
            script = FScript->text().trimmed();
    if (session.isEmpty()) return "Please enter sessoin file name.";
    if (log.isEmpty()) return "Please enter log file name.";
    if (script.isEmpty()) return "Please enter batch file name.";
    if (!QFileInfo(session).isFile()) return "The session file \"" + session + "\" does not exist.";
    TConvertSessionObjectFactory* factory = AppGlobals().SessionObjectFactory;
    if (factory && !factory->IsSessionFile(session.toStdString()))
        return "\"" + session + "\" is not a session file.";
    auto same = [&](const QString& other) {
        return QFileInfo(other).absoluteFilePath() == QFileInfo(session).absoluteFilePath();
    };
    if (same(log)) return "The log file must not be the session file.";
    if (same(script)) return "The batch file must not be the session file.";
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
    return "#!/bin/sh\n" + ShellQuote(exe) + "  session=" + ShellQuote(session) +
           " logfile=" + ShellQuote(log) + "\n";
}

void TBatchFileCreateDlg::CreateBatchFile() const {
    std::string session = FSession->text().trimmed().toStdString();
    std::string script = FScript->text().trimmed().toStdString();
    std::string text = ScriptText(ExeName, session, FLog->text().trimmed().toStdString());
    {
        TMyIniFile ini(session);
        bool secret = false;
        if (FSourceOption) {
            FSourceOption->SaveToIni(ini, "SourceDB");
            secret = secret || (FSourceOption->SavePassword && !FSourceOption->Password.empty());
        }
        if (FDestOption) {
            FDestOption->SaveToIni(ini, "TargetDB");
            secret = secret || (FDestOption->SavePassword && !FDestOption->Password.empty());
        }
        if (secret) ini.RestrictToOwner();
    }
    QFile f(QString::fromStdString(script));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        throw Exception(script + ": " + f.errorString().toStdString());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

bool TBatchFileCreateDlg::Create() {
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
    QString script = FScript->text().trimmed();
    QFile f(script);
    f.open(QIODevice::ReadOnly);
    ShowScript("File " + script + " Created.\n\n" + QString::fromUtf8(f.readAll()));
    return true;
}

} // namespace velmora
