/*
 * Wizard pages built from Designer forms. Each constructor sets its generated Ui class up on the
 * page itself and keeps no Ui object. The accessors look controls up again by object name on every
 * call, so a control renamed in its form makes them return null. TOpenQueryDlg also ties its
 * word-wrap box to the SQL editor's wrap mode.
 */
#include "ui/WizardSteps.h"

#include "session/ConvertSession.h"
#include "ui/SqlEditor.h"
#include "ui_OpenQueryDlg.h"
#include "ui_OpenTableDlg.h"
#include "ui_SelectDestDBSchemaDlg.h"
#include "ui_SelectSourceDBSchemaDlg.h"
#include "ui_SetTableDlg.h"
#include "ui_SummaryDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <Qsci/qsciscintilla.h>

namespace velmora {

TWizardStep::TWizardStep(const QString& name) {
    setObjectName(name);
}

TOpenTableDlg::TOpenTableDlg() : TWizardStep("OpenTableDlg") {
    // The controls setupUi creates are children of the page, so they outlive this temporary Ui
    // object.
    Ui::OpenTableDlg().setupUi(this);
}

QComboBox* TOpenTableDlg::TableBox() const {
    return findChild<QComboBox*>("cbbSourceTable");
}

TOpenQueryDlg::TOpenQueryDlg() : TWizardStep("OpenQueryDlg") {
    Ui::OpenQueryDlg ui;
    ui.setupUi(this);
    SetupSqlEditor(ui.edtSql);
    // The editor pointer is captured by value, because ui is local and is gone when the checkbox
    // toggles.
    QsciScintilla* editor = ui.edtSql;
    connect(ui.chkWordWrap, &QCheckBox::toggled, this, [editor](bool on) {
        // Checked gives word wrapping; unchecked turns wrapping off.
        editor->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
}

void TOpenQueryDlg::SetSql(const QString& sql) {
    findChild<QsciScintilla*>("edtSql")->setText(sql);
}

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg() : TWizardStep("SelectSourceDBSchemaDlg") {
    Ui::SelectSourceDBSchemaDlg().setupUi(this);
}

QTableWidget* TSelectSourceDBSchemaDlg::Grid() const {
    return findChild<QTableWidget*>("grdTableList");
}

TSetTableDlg::TSetTableDlg() : TWizardStep("SetTableDlg") {
    Ui::SetTableDlg().setupUi(this);
}

QComboBox* TSetTableDlg::TableBox() const {
    return findChild<QComboBox*>("cbbDestTable");
}

QComboBox* TSetTableDlg::LoadTypeBox() const {
    return findChild<QComboBox*>("cbbLoadType");
}

TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg() : TWizardStep("SelectDestDBSchemaDlg") {
    Ui::SelectDestDBSchemaDlg().setupUi(this);
}

TSummaryDlg::TSummaryDlg() : TWizardStep("SummaryDlg") {
    Ui::SummaryDlg().setupUi(this);
}

QPlainTextEdit* TSummaryDlg::Memo() const {
    return findChild<QPlainTextEdit*>("memSummary");
}

QCheckBox* TSummaryDlg::VerifyBox() const {
    return findChild<QCheckBox*>("chkVerify");
}

void TSummaryDlg::ShowSession(const TConvertSession& session) {
    // CRLF line ends become LF, so the memo shows one break per line.
    Memo()->setPlainText(QString::fromStdString(session.GetDescription()).replace("\r\n", "\n"));
}

} // namespace velmora
