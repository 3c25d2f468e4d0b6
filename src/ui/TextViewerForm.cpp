/*
 * Shows one plain text in a fixed-width memo; ShowText fills it and blocks in exec until the
 * dialog closes, while SetText only fills it for callers that show the dialog themselves.
 */
#include "ui/TextViewerForm.h"

#include "ui_TextViewerForm.h"

#include <QFontDatabase>

namespace velmora {

TTextViewerForm::TTextViewerForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TextViewerForm>()) {
    ui->setupUi(this);
    ui->memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TTextViewerForm::~TTextViewerForm() = default;

void TTextViewerForm::SetText(const QString& text) {
    ui->memLog->setPlainText(text);
}

QString TTextViewerForm::Text() const {
    return ui->memLog->toPlainText();
}

void TTextViewerForm::ShowText(const QString& text) {
    SetText(text);
    exec();
}

} // namespace velmora
