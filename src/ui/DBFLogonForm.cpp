/*
 * Logon form for a folder of DBF files: the folder, the DBF format and an optional code page,
 * alongside the common logon fields. ShowOption fills the controls from a TDBFDBLogonOption,
 * ValidateInput checks them, and StoreOption writes them back. The format is stored as "df"
 * followed by the short name shown in the combo.
 */
#include "ui/DBFLogonForm.h"

#include "db/DBFDBLogonOption.h"
#include "dbf/table/DBFFlavourCatalogue.h"
#include "platform/CodePage.h"
#include "ui/UiUtil.h"
#include "ui_DBFLogonForm.h"

#include <QFileDialog>
#include <QFileInfo>

namespace velmora {

TDBFLogonForm::TDBFLogonForm(QWidget* parent)
    : TDBLogonForm(parent), ui(std::make_unique<Ui::DBFLogonForm>()) {
    ui->setupUi(this);
    BindCommonControls();
    // The combo lists each flavour's short name, which is the text StoreOption saves after "df".
    for (const TDBFFlavourInfo& f : kDBFFlavours)
        ui->cbbDBFFormat->addItem(QStr(std::string(f.ShortName)));
    ui->cbbDBFFormat->setCurrentText(QStr(std::string(DBFFlavour(kDefaultDBFFormat).ShortName)));
    ui->cbbDBFFormat->setToolTip(QStr(std::string(kDBFFlavourReaderHint)));
    // Empty: the process setting (VELMORA_DBF_CODEPAGE, config.ini, 1252).
    ui->cbbCodePage->addItems({"", "1250", "1251", "1252", "1253", "1254", "1255", "1256", "1257", "437",
                               "850", "852", "866", "UTF-8"});
    // The placeholder shows which code page an empty entry falls back to.
    ui->cbbCodePage->lineEdit()->setPlaceholderText(QStr("Default (" + CodePageName(DbfCodePage()) + ")"));
    connect(ui->btnBrowse, &QToolButton::clicked, this, [this] {
        QString dir = QFileDialog::getExistingDirectory(this, {}, ui->edtDbfPath->text(),
                                                        QFileDialog::DontUseNativeDialog);
        if (!dir.isEmpty()) ui->edtDbfPath->setText(dir);
    });
}

TDBFLogonForm::~TDBFLogonForm() = default;

bool TDBFLogonForm::ValidateInput() {
    QString path = ui->edtDbfPath->text().trimmed();
    if (path.isEmpty()) {
        ShowMessage(this, "Please input DBF path.");
        ui->edtDbfPath->setFocus();
        return false;
    }
    if (!QFileInfo(path).isDir()) {
        ShowMessage(this, "Path " + path + " not exists.");
        ui->edtDbfPath->setFocus();
        return false;
    }
    const QString codePage = ui->cbbCodePage->currentText().trimmed();
    if (!codePage.isEmpty()) {
        // ParseCodePage returns 0 for text it cannot read; a number it does read must also build a
        // converter, so a code page that throws during construction is rejected too.
        bool known = ParseCodePage(StdStr(codePage)) != 0;
        try {
            if (known) TCodePageConverter check(ParseCodePage(StdStr(codePage)));
        } catch (const std::exception&) {
            known = false;
        }
        if (!known) {
            ShowMessage(this, "Unknown code page \"" + codePage + "\": give a number such as 1251 or UTF-8.");
            ui->cbbCodePage->setFocus();
            return false;
        }
    }
    return true;
}

void TDBFLogonForm::ShowOption(const TDBLogonOption& option) {
    // A dynamic_cast to a reference throws std::bad_cast when the option is of another type.
    const auto& o = dynamic_cast<const TDBFDBLogonOption&>(option);
    ui->edtDbfPath->setText(QStr(o.Database));
    ui->edtUsername->setText(QStr(o.Username));
    ui->edtPassword->setText(QStr(o.Password));
    ui->chkSavePassword->setChecked(o.SavePassword);
    // Any value other than "False" or "false", the empty string included, checks the box.
    ui->chkUseUnicode->setChecked(o.UseUnicode != "False" && o.UseUnicode != "false");
    size_t at = o.DBFFormat.find("df");
    // The text after the first "df" is looked up among the short names; when there is no "df" or
    // no matching name, the combo keeps its current selection.
    int index = at == std::string::npos ? -1 : ui->cbbDBFFormat->findText(QStr(o.DBFFormat.substr(at + 2)));
    if (index >= 0) ui->cbbDBFFormat->setCurrentIndex(index);
    ui->cbbCodePage->setCurrentText(QStr(o.CodePage));
}

void TDBFLogonForm::StoreOption(TDBLogonOption& option) {
    auto& o = dynamic_cast<TDBFDBLogonOption&>(option);
    o.Database = StdStr(ui->edtDbfPath->text().trimmed());
    o.Username = StdStr(ui->edtUsername->text());
    o.Password = StdStr(ui->edtPassword->text());
    o.SavePassword = ui->chkSavePassword->isChecked();
    o.UseUnicode = ui->chkUseUnicode->isChecked() ? "True" : "False";
    o.DBFFormat = "df" + StdStr(ui->cbbDBFFormat->currentText());
    // An empty entry is stored as empty, which means the process-wide code page setting.
    o.CodePage = StdStr(ui->cbbCodePage->currentText().trimmed());
}

} // namespace velmora
