/*
 * Logon form for an Access database file, built on the shared DB logon form. The constructor wires
 * the designer UI and the browse button. ValidateInput and BeforeConnect check the file name
 * before a connection is tried, and GetFailureHint suggests closing the file when the connection
 * fails. ShowOption and StoreOption copy an Access logon option to and from the controls.
 */
#include "ui/AccessLogonForm.h"

#include "db/AccessDBLogonOption.h"
#include "ui/UiUtil.h"
#include "ui_AccessLogonForm.h"

#include <QFileInfo>

namespace velmora {

TAccessLogonForm::TAccessLogonForm(QWidget* parent)
    : TDBLogonForm(parent), ui(std::make_unique<Ui::AccessLogonForm>()) {
    ui->setupUi(this);
    BindCommonControls();
    // Creating an Access file is not possible here, so New stays hidden.
    ui->btnNew->hide();
    // Browse opens a file dialog with the Access filter and "mdb" as default extension; a
    // cancelled dialog returns an empty name and leaves the edit as it was.
    connect(ui->btnBrowse, &QToolButton::clicked, this, [this] {
        QString f = OpenFileName(this, FileFilter, "mdb");
        if (!f.isEmpty()) ui->edtAccessFile->setText(f);
    });
}

TAccessLogonForm::~TAccessLogonForm() = default;

void TAccessLogonForm::LoadForm() {
    TDBLogonForm::LoadForm();
    // The New button is hidden again after the base form has loaded.
    ui->btnNew->hide();
}

bool TAccessLogonForm::ValidateInput() {
    // A name made only of spaces counts as empty; the edit gets focus so the user can type at
    // once.
    if (ui->edtAccessFile->text().trimmed().isEmpty()) {
        ShowMessage(this, "Please input Access file name.");
        ui->edtAccessFile->setFocus();
        return false;
    }
    return true;
}

void TAccessLogonForm::BeforeConnect() {
    QString file = ui->edtAccessFile->text().trimmed();
    // Checked with the trimmed name that StoreOption also saves; a directory fails the same way as
    // a missing file.
    if (!QFileInfo(file).isFile()) throw Exception("File " + StdStr(file) + " not exists.");
}

std::string TAccessLogonForm::GetFailureHint() const {
    // The hint starts with two blanks and names the trimmed file.
    return "  Please close Access file \"" + StdStr(ui->edtAccessFile->text().trimmed()) +
           "\" if it opened in other program.";
}

void TAccessLogonForm::ShowOption(const TDBLogonOption& option) {
    // The reference cast raises std::bad_cast if the option is not an Access one.
    const auto& o = dynamic_cast<const TAccessDBLogonOption&>(option);
    ui->edtAccessFile->setText(QStr(o.Database));
    ui->edtUsername->setText(QStr(o.Username));
    ui->edtPassword->setText(QStr(o.Password));
    ui->chkSavePassword->setChecked(o.SavePassword);
    // Only "False" and "false" clear the box; an empty or other value ticks it.
    ui->chkUseUnicode->setChecked(o.UseUnicode != "False" && o.UseUnicode != "false");
}

void TAccessLogonForm::StoreOption(TDBLogonOption& option) {
    auto& o = dynamic_cast<TAccessDBLogonOption&>(option);
    o.Database = StdStr(ui->edtAccessFile->text().trimmed());
    o.Username = StdStr(ui->edtUsername->text());
    o.Password = StdStr(ui->edtPassword->text());
    o.SavePassword = ui->chkSavePassword->isChecked();
    // Stored as "True" or "False", both of which ShowOption reads back.
    o.UseUnicode = ui->chkUseUnicode->isChecked() ? "True" : "False";
}

} // namespace velmora
