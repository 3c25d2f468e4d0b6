/*
 * Shows the current tab caption in a label and in the edit box, selected so that typing replaces
 * it; NewName returns whatever the edit box holds.
 */
#include "ui/TabRenameDlg.h"

#include "ui_TabRenameDlg.h"

namespace velmora {

TTabRenameDlg::TTabRenameDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TabRenameDlg>()) {
    ui->setupUi(this);
}

TTabRenameDlg::~TTabRenameDlg() = default;

void TTabRenameDlg::SetCurrentName(const QString& name) {
    ui->lblCurrentName->setText(name);
    ui->edtNewName->setText(name);
    ui->edtNewName->selectAll();
}

QString TTabRenameDlg::NewName() const {
    return ui->edtNewName->text();
}

} // namespace velmora
