/*
 * Shows an SQL statement in the configured editor with a one-line result above or below it,
 * coloured red when SetResultText marks it as an error; the error flag is kept apart from the text
 * for IsError.
 */
#include "ui/SqlMessageForm.h"

#include "ui/SqlEditor.h"
#include "ui_SqlMessageForm.h"

namespace velmora {

TSqlMessageForm::TSqlMessageForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::SqlMessageForm>()) {
    ui->setupUi(this);
    SetupSqlEditor(ui->edtSql, true);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TSqlMessageForm::~TSqlMessageForm() = default;

void TSqlMessageForm::SetScript(const QString& text) {
    ui->edtSql->setText(text);
}

QString TSqlMessageForm::Script() const {
    return ui->edtSql->text();
}

void TSqlMessageForm::SetResultText(const QString& text, bool isError) {
    // The flag and the colour come from the same argument, so IsError matches the colour of the
    // shown text.
    FError = isError;
    ui->txtMessage->setText(text);
    ui->txtMessage->setStyleSheet(isError ? "color: red;" : "color: black;");
}

QString TSqlMessageForm::ResultText() const {
    return ui->txtMessage->text();
}

} // namespace velmora
