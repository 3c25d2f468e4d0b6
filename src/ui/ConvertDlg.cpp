/*
 * Builds the wizard's output page from the designer form and gives access to its memo, result grid
 * and Stop, Save Session and View buttons. The batch controls are shown only for a set. Accessors
 * look widgets up by object name because the designer struct is local to the constructor; the
 * widgets themselves live on as children of the page.
 */
#include "ui/ConvertDlg.h"

#include "ui_OutputDlg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace velmora {

// The flag also picks the object name, "OutputAllDlg" for a set and "OutputDlg" otherwise.
TOutputDlg::TOutputDlg(bool itemSet) : TWizardStep(itemSet ? "OutputAllDlg" : "OutputDlg") {
    Ui::OutputDlg ui;
    ui.setupUi(this);
    setObjectName(itemSet ? "OutputAllDlg" : "OutputDlg");
    // One table: no overall bar and no per-table grid.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.lblBatchMessage, ui.pbBatch, ui.lblBatchPercent,
                                                      ui.lblBatchNotify, ui.grdTables})
        w->setVisible(itemSet);
}

QPlainTextEdit* TOutputDlg::Output() const {
    // Each accessor returns null if the form has no child of that name.
    return findChild<QPlainTextEdit*>("memOutput");
}

QTableWidget* TOutputDlg::ResultGrid() const {
    return findChild<QTableWidget*>("grdTables");
}

QPushButton* TOutputDlg::StopButton() const {
    return findChild<QPushButton*>("btnStop");
}

QPushButton* TOutputDlg::SaveButton() const {
    return findChild<QPushButton*>("btnSaveSession");
}

QPushButton* TOutputDlg::ViewButton() const {
    return findChild<QPushButton*>("btnView");
}

} // namespace velmora
