/*
 * A save dialog for session files. OK and the batch button both run Confirm, which completes the
 * entered name and asks before replacing an existing file. It then creates the file if needed and
 * remembers its folder. SessionFolder and RememberFolderOf share one static folder for the whole
 * run, so later session dialogs start where the last one saved.
 */
#include "ui/SessionSaveDlg.h"

#include "core/Environment.h"
#include "ui/UiUtil.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

TSessionSaveDlg::TSessionSaveDlg(QWidget* parent, const QString& defaultExt, const QString& filter)
    : QDialog(parent), FExt(defaultExt), FFilter(filter) {
    setObjectName("SessionSaveDlg");
    setWindowTitle("Save Session");
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel("Session File"));
    auto* row = new QHBoxLayout;
    FEdit = new QLineEdit;
    FEdit->setObjectName("edtFileName");
    FEdit->setMinimumWidth(420);
    auto* browse = new QToolButton;
    browse->setObjectName("btnBrowse");
    browse->setText("...");
    row->addWidget(FEdit);
    row->addWidget(browse);
    lay->addLayout(row);
    FDescription = new QLabel;
    FDescription->setObjectName("lblDescription");
    FDescription->setWordWrap(true);
    lay->addWidget(FDescription);
    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    auto* batch = buttons->addButton("Save && Make Batch File", QDialogButtonBox::ActionRole);
    batch->setObjectName("btnMakeBatch");
    auto* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnCancel");
    lay->addWidget(buttons);
    // Both buttons run Confirm. They differ only in the flag that MakeBatchFile reports.
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(false); });
    connect(batch, &QPushButton::clicked, this, [this] { Confirm(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QToolButton::clicked, this, [this] {
        // The folder is created first so the file dialog can open inside it.
        QDir().mkpath(SessionFolder());
        // Text containing a slash is taken as a path to start from. A bare name starts in the
        // session folder.
        QString start = FEdit->text().contains('/') ? FEdit->text() : SessionFolder();
        QString name = SaveFileName(this, FFilter.toStdString(), FExt.toStdString(), "Save Session", start);
        if (!name.isEmpty()) FEdit->setText(name);
    });
}

namespace {

QString& LastSessionFolder() {
    // Empty until RememberFolderOf is first called, then kept for the rest of the run.
    static QString folder;
    return folder;
}

} // namespace

QString TSessionSaveDlg::SessionFolder() {
    // A remembered folder that no longer exists is ignored.
    if (!LastSessionFolder().isEmpty() && QFileInfo(LastSessionFolder()).isDir()) return LastSessionFolder();
    return QString::fromStdString(GetMyDocumentsFolder()) + "/Velmora";
}

void TSessionSaveDlg::RememberFolderOf(const QString& sessionFile) {
    if (!sessionFile.isEmpty()) LastSessionFolder() = QFileInfo(sessionFile).absolutePath();
}

void TSessionSaveDlg::SetFileName(const QString& name) {
    FCurrent = name;
    FEdit->setText(name);
}

void TSessionSaveDlg::SetDescription(const QString& text) {
    FDescription->setText(text);
}

QString TSessionSaveDlg::FileName() const {
    return FEdit->text();
}

QString TSessionSaveDlg::CompleteName(const QString& entered, const QString& defaultExt, QString& error) {
    QString name = entered.trimmed();
    if (name.isEmpty()) {
        error = "Please choose/enter Sessoin file.";
        return {};
    }
    // Blanks become underscores only in bare names. For example, "my session" becomes "my_session"
    // inside the documents folder's subfolder.
    if (!name.contains('/')) {
        QString folder = QString::fromStdString(GetMyDocumentsFolder()) + "/Velmora";
        QDir().mkpath(folder);
        name = folder + "/" + name.replace(' ', '_');
    }
    // A name that already has a suffix keeps it. "a.txt" stays "a.txt", while "a" becomes "a."
    // plus defaultExt.
    if (QFileInfo(name).suffix().isEmpty()) name += "." + defaultExt;
    return name;
}

QString TSessionSaveDlg::CreateFile(const QString& name, QString& error) {
    // An existing file is left as it is. A new file gets a line break written to show that it can
    // be created and written.
    if (!QFileInfo::exists(name)) {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write("\r\n") < 0) {
            error = "Can not create Session file \"" + name + "\": " + f.errorString() +
                    ", please select another file.";
            return {};
        }
    }
    return name;
}

void TSessionSaveDlg::Confirm(bool batch) {
    QString error;
    QString name = CompleteName(FEdit->text(), FExt, error);
    // When completion fails, the typed text stays in the field.
    FEdit->setText(name.isEmpty() ? FEdit->text() : name);
    // Replacing is only asked about for a file other than the one given to SetFileName, so
    // re-saving the current session needs no confirmation.
    if (!name.isEmpty() && name != FCurrent && QFileInfo::exists(name) &&
        QMessageBox::question(this, "Save Session", "\"" + name + "\" already exists. Replace it?") !=
            QMessageBox::Yes)
        return;
    if (!name.isEmpty()) name = CreateFile(name, error);
    if (name.isEmpty()) {
        QMessageBox::warning(this, "Save Session", error);
        return;
    }
    // The field holds the completed name, which FileName returns after the dialog is accepted.
    FEdit->setText(name);
    RememberFolderOf(name);
    FMakeBatch = batch;
    accept();
}

} // namespace velmora
