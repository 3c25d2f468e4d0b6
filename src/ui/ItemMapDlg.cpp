/*
 * Builds both dialogs from Designer forms. TMapFieldsDlg binds the grid controls into FUI and
 * checks the controller's map before accepting OK. TItemMapDlg only sets up its form.
 */
#include "ui/ItemMapDlg.h"

#include "ui/FieldMapGrid.h"
#include "ui_ItemMapDlg.h"
#include "ui_MapFieldsDlg.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace velmora {

// --- TMapFieldsDlg ---

TMapFieldsDlg::TMapFieldsDlg(QWidget* parent) : QDialog(parent) {
    // The Ui object holds only pointers to widgets parented to the dialog, so it may go out of
    // scope after setupUi.
    Ui::MapFieldsDlg ui;
    ui.setupUi(this);
    FUI.InitByForm(this);
    Warn = [this](const QString& m) { QMessageBox::warning(this, "Map Fields", m); };
    connect(ui.btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.btnOK, &QPushButton::clicked, this, &TMapFieldsDlg::OkClicked);
}

TMapFieldsDlg::~TMapFieldsDlg() = default;

void TMapFieldsDlg::SetFieldMap(TFieldMapView* map) {
    FMap = map;
    FUI.grdFields->setHorizontalHeaderLabels({"Include", "Source Field", "Destination Field", "Date Format"});
}

void TMapFieldsDlg::OkClicked() {
    // The same checks as Next on a step, two columns into one field included.
    if (QString m = FMap ? FMap->Validate() : QString(); !m.isEmpty()) {
        Warn(m);
        return;
    }
    accept();
}

// --- TItemMapDlg ---

TItemMapDlg::TItemMapDlg() : TWizardStep("ItemMapDlg") {
    Ui::ItemMapDlg().setupUi(this);
}

} // namespace velmora
