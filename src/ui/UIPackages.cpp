#include "ui/UIPackages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

namespace velmora {

void TSourceSchemaUIPackage::InitByForm(QWidget* form) {
    lblSourceSchema = Required<QLabel>(form, "lblSourceSchema");
    cbbSourceSchema = Required<QComboBox>(form, "cbbSourceSchema");
    chkShowViews = Required<QCheckBox>(form, "chkShowViews");
}

void TTableSourceUIPackage::InitByForm(QWidget* form) {
    TSourceSchemaUIPackage::InitByForm(form);
    lblSourceTable = Required<QLabel>(form, "lblSourceTable");
    cbbSourceTable = Required<QComboBox>(form, "cbbSourceTable");
    grdData = Optional<QTableWidget>(form, "grdData");
}

void TQuerySourceUIPackage::InitByForm(QWidget* form) {
    edtSql = Required<QsciScintilla>(form, "edtSql");
    btnGetFields = Optional<QPushButton>(form, "btnGetFields");
    grdData = Optional<QTableWidget>(form, "grdData");
}

void TSchemaChoiceUIPackage::InitByForm(QWidget* form) {
    TSourceSchemaUIPackage::InitByForm(form);
    grdTableList = Optional<QTableWidget>(form, "grdTableList");
    if (!grdTableList) grdTableList = Required<QTableWidget>(form, "grdCollectionList");
    btnSelectAll = Required<QPushButton>(form, "btnSelectAll");
    btnSelectNone = Required<QPushButton>(form, "btnSelectNone");
}

void TDestSchemaUIPackage::InitByForm(QWidget* form) {
    lblDestSchema = Required<QLabel>(form, "lblDestSchema");
    cbbDestSchema = Required<QComboBox>(form, "cbbDestSchema");
}

void TTableDestUIPackage::InitByForm(QWidget* form) {
    TDestSchemaUIPackage::InitByForm(form);
    cbbDestTable = Required<QComboBox>(form, "cbbDestTable");
    btnNewTable = Required<QPushButton>(form, "btnNewTable");
    btnRefreshTables = Required<QPushButton>(form, "btnRefreshTables");
    cbbLoadType = Required<QComboBox>(form, "cbbLoadType");
    lblUpdateKey = Required<QLabel>(form, "lblUpdateKey");
    cbbUpdateKey = Required<QComboBox>(form, "cbbUpdateKey");
}

void TSchemaContainUIPackage::InitByForm(QWidget* form) {
    TDestSchemaUIPackage::InitByForm(form);
    grdTableList = Optional<QTableWidget>(form, "grdTableList");
    rgConvertType = Required<QGroupBox>(form, "rgConvertType");
}

QRadioButton* TSchemaContainUIPackage::ConvertTypeItem(const QString& text) const {
    for (QRadioButton* b : rgConvertType->findChildren<QRadioButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void TFieldMapUIPackage::InitByForm(QWidget* form) {
    grdFields = Required<QTableWidget>(form, "grdFields");
    btnSelectAll = Required<QPushButton>(form, "btnSelectAll");
    btnSelectNone = Required<QPushButton>(form, "btnSelectNone");
}

void TItemMapUIPackage::InitByForm(QWidget* form) {
    grdTables = Required<QTableWidget>(form, "grdTables");
}

void TConvertRowsSelectUIPackage::InitByForm(QWidget* form) {
    cbbConvertRows = Required<QComboBox>(form, "cbbConvertRows");
    edtConvertRows = Required<QSpinBox>(form, "edtConvertRows");
    edtSkipRows = Required<QSpinBox>(form, "edtSkipRows");
    lblSkipRows = Required<QLabel>(form, "lblSkipRows");
}

void TConvertMiscUIPackage::InitByForm(QWidget* form) {
    edtErrorsToAllow = Required<QSpinBox>(form, "edtErrorsToAllow");
    edtLogFile = Required<QLineEdit>(form, "edtLogFile");
    btnLogFile = Optional<QToolButton>(form, "btnLogFile");
}

void TConvertExecuteUIPackage::InitByForm(QWidget* form) {
    pbConvert = Required<QProgressBar>(form, "pbConvert");
    lblMessage = Required<QLabel>(form, "lblMessage");
    lblNotify = Required<QLabel>(form, "lblNotify");
    lblPercent = Required<QLabel>(form, "lblPercent");
    memOutput = Required<QPlainTextEdit>(form, "memOutput");
    btnView = Required<QPushButton>(form, "btnView");
    btnStop = Required<QPushButton>(form, "btnStop");
    btnSaveSession = Required<QPushButton>(form, "btnSaveSession");
    if (!FItemSet) return;
    // A per-table grid when the form has one, else at least the overall bar.
    grdTables = Optional<QTableWidget>(form, "grdTables");
    auto bar = grdTables ? &TUIPackage::Optional<QProgressBar> : &TUIPackage::Required<QProgressBar>;
    auto label = grdTables ? &TUIPackage::Optional<QLabel> : &TUIPackage::Required<QLabel>;
    pbBatch = bar(form, "pbBatch");
    lblBatchMessage = label(form, "lblBatchMessage");
    lblBatchNotify = label(form, "lblBatchNotify");
    lblBatchPercent = label(form, "lblBatchPercent");
}

} // namespace velmora
