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
    Ui::MapFieldsDlg ui;
    ui.setupUi(this);
    FUI.InitByForm(this);
    FMap = std::make_unique<TFieldMapView>(FUI.grdFields, this);
    FUI.grdFields->setHorizontalHeaderLabels({"Include", "Source Field", "Destination Field", "Date Format"});
    Warn = [this](const QString& m) { QMessageBox::warning(this, "Map Fields", m); };
    connect(FUI.btnSelectAll, &QPushButton::clicked, this, [this] { FMap->SelectAll(true); });
    connect(FUI.btnSelectNone, &QPushButton::clicked, this, [this] { FMap->SelectAll(false); });
    connect(ui.btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.btnOK, &QPushButton::clicked, this, &TMapFieldsDlg::OkClicked);
}

TMapFieldsDlg::~TMapFieldsDlg() = default;

void TMapFieldsDlg::OkClicked() {
    // The same checks as Next on a step, two columns into one field included.
    if (QString m = FMap->Validate(); !m.isEmpty()) {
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
