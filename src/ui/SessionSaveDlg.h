#pragma once
// TSessionSaveDlg: "Save Session". Completes the entered name (no folder:
// blanks to "_" in the documents folder's "Velmora"; no extension: the
// kind's), checks the file can be written, and tells whether the batch-file
// button was used.
//
//   const TConvertKind& kind = *FindConvertKind(session.ConvertTypeOptions().ConvertType);
//   TSessionSaveDlg dlg(parent, kind.Extension, kind.SessionFilter);   // what the session's setting holds
//   dlg.SetFileName(old);
//   if (dlg.exec() == QDialog::Accepted) save(dlg.FileName());
#include <QDialog>
#include <QString>

class QLineEdit;
class QLabel;

namespace velmora {

class TSessionSaveDlg : public QDialog {
    Q_OBJECT
public:
    TSessionSaveDlg(QWidget* parent, const QString& defaultExt, const QString& filter);
    void SetFileName(const QString& name);
    void SetDescription(const QString& text);
    QString FileName() const;
    bool MakeBatchFile() const { return FMakeBatch; }
    // The completed name, or "" with `error` set when it is empty.
    static QString CompleteName(const QString& entered, const QString& defaultExt, QString& error);
    // Makes sure the file exists and can be written; "" with `error` when not.
    static QString CreateFile(const QString& name, QString& error);
    // Where session dialogs start: the folder of the session file last
    // opened or saved in this run, else the documents folder's "Velmora".
    static QString SessionFolder();
    static void RememberFolderOf(const QString& sessionFile);

private:
    void Confirm(bool batch);
    QLineEdit* FEdit;
    QLabel* FDescription;
    QString FExt, FFilter, FCurrent;
    bool FMakeBatch = false;
};

} // namespace velmora
