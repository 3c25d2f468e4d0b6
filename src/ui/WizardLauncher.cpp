/*
 * Starts the wizards and the batch-file dialog from the main window. Each wizard is built and
 * prepared inside a try block, so a constructor, preselect or session-loading error shows as a
 * message and no dialog runs. RunSessionWizard first settles the file name, asking with the kind's
 * open filter when it is empty. It drops a vanished file from the kind's recent list, and prefers
 * the kind the file names over the one passed in.
 */
#include "ui/WizardLauncher.h"

#include "app/AppGlobals.h"
#include "app/DBObjectFactory.h"
#include "core/ConvertKinds.h"
#include "db/DBLogon.h"
#include "session/RecentList.h"
#include "ui/BatchFileDlg.h"
#include "ui/ConvertWizard.h"
#include "ui/SessionSaveDlg.h"
#include "ui/UiUtil.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace velmora {

void ShowBatchFileDialog(QWidget* parent, const QString& sessionFile) {
    // The lambda gives null when the factory is absent or its logon is not a TDBLogon.
    auto option = [](TDBObjectFactory* f) -> TLogonOption* {
        auto* logon = f ? dynamic_cast<TDBLogon*>(f->GetLogon()) : nullptr;
        return logon ? logon->LogonOption() : nullptr;
    };
    TBatchFileCreateDlg dlg(parent, option(AppGlobals().SourceDBObjectFactory),
                            option(AppGlobals().DestDBObjectFactory));
    if (!sessionFile.isEmpty()) dlg.SetSessionFile(sessionFile);
    dlg.exec();
}

void RunNewWizard(QWidget* parent, const std::string& convertType, const TWizardPreselect& preselect) {
    std::unique_ptr<TConvertWizard> wizard;
    try {
        wizard = std::make_unique<TConvertWizard>(convertType, parent);
        wizard->Preselect(preselect.SourceSide, preselect.Table);
    } catch (const std::exception& e) {
        ShowMessage(parent, QString::fromUtf8(e.what()));
        return;
    }
    // exec runs outside the try, so errors during the wizard's run are not caught here.
    wizard->exec();
}

void RunSessionWizard(QWidget* parent, const std::string& convertType, QString fileName) {
    const TConvertKind* kind = FindConvertKind(convertType);
    if (fileName.isEmpty()) {
        // Without a known kind there is no filter or extension to ask with, so nothing happens.
        if (!kind) return;
        // The session folder is created so the dialog can start inside it.
        QDir().mkpath(TSessionSaveDlg::SessionFolder());
        fileName = OpenFileName(parent, kind->OpenFilter, kind->Extension, "Open Session",
                                TSessionSaveDlg::SessionFolder());
        if (fileName.isEmpty()) return;
    }
    // The folder is remembered even when the file turns out to be missing.
    TSessionSaveDlg::RememberFolderOf(fileName);
    if (!QFileInfo::exists(fileName)) {
        if (kind) TRecentList::OfKind(*kind).Remove(fileName.toStdString());
        ShowMessage(parent, fileName + ": the file does not exist; it was removed from the recent list.");
        return;
    }
    std::unique_ptr<TConvertWizard> wizard;
    try {
        std::string kind = TConvertWizard::ConvertTypeOfFile(fileName.toStdString());
        // When the file names no kind, the caller's convertType is used.
        wizard = std::make_unique<TConvertWizard>(kind.empty() ? convertType : kind, parent);
        wizard->OpenSession(fileName.toStdString());
    } catch (const std::exception& e) {
        ShowMessage(parent, QString::fromUtf8(e.what()));
        return;
    }
    wizard->exec();
}

} // namespace velmora
