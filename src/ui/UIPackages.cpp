/*
 * Binds each area package to the controls of a wizard page by object name: Required for controls
 * the page must have, Optional for ones that may be absent and then stay null. Composite packages
 * call SetForm and bind their parts on the same form. The set packages get their inner package
 * from the session object factory in the constructor, chosen by item type, and pass InitByForm on
 * to it. RegisterUIPackageClasses makes the top-level packages creatable by name.
 */
#include "ui/UIPackages.h"

#include "app/AppGlobals.h"
#include "app/ConvertSessionObjectFactory.h"
#include "core/DBNames.h"
#include "session/SessionSides.h"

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

void TSourceTableUIPackage::InitByForm(QWidget* form) {
    lblSourceTable = Required<QLabel>(form, "lblSourceTable");
    cbbSourceTable = Required<QComboBox>(form, "cbbSourceTable");
    btnShowSourceTableData = Optional<QPushButton>(form, "btnShowSourceTableData");
}

void TTableSourceUIPackage::InitByForm(QWidget* form) {
    // Only the composite package records the form; the Schema and Table parts bind their controls
    // without calling SetForm.
    SetForm(form);
    Schema.InitByForm(form);
    Table.InitByForm(form);
}

void TSourceQueryUIPackage::InitByForm(QWidget* form) {
    edtSql = Required<QsciScintilla>(form, "edtSql");
    btnGetFields = Optional<QPushButton>(form, "btnGetFields");
    btnRun = Optional<QPushButton>(form, "btnRun");
}

void TQuerySourceUIPackage::InitByForm(QWidget* form) {
    SetForm(form);
    Query.InitByForm(form);
}

// Inner is made from args.ItemType, so one class serves each item type; it must exist before
// InitByForm dereferences it.
TShowDataSourceUIPackage::TShowDataSourceUIPackage(const TClassArgs& args)
    : Inner(SessionFactory().NewSourceUIPackage<TPartUIPackage>(args.ItemType)) {}

void TShowDataSourceUIPackage::InitByForm(QWidget* form) {
    // The inner package binds first; grdData is then looked up on the same form and may stay null.
    Inner->InitByForm(form);
    grdData = Optional<QTableWidget>(form, "grdData");
}

void TSourceItemsUIPackage::InitByForm(QWidget* form) {
    grdTableList = Optional<QTableWidget>(form, "grdTableList");
    // Falls back to "grdCollectionList" when there is no "grdTableList", so either name fills the
    // same pointer; a form with neither fails in Required.
    if (!grdTableList) grdTableList = Required<QTableWidget>(form, "grdCollectionList");
    btnSelectAll = Required<QPushButton>(form, "btnSelectAll");
    btnSelectNone = Required<QPushButton>(form, "btnSelectNone");
}

void TSchemaChoiceUIPackage::InitByForm(QWidget* form) {
    SetForm(form);
    Schema.InitByForm(form);
    Items.InitByForm(form);
}

// The set choice package is chosen by item type through NewSourceSetChoiceUIPackage, so InitByForm
// binds whatever controls that type's package needs.
TNItemSourceSetUIPackage::TNItemSourceSetUIPackage(const TClassArgs& args)
    : Choice(SessionFactory().NewSourceSetChoiceUIPackage<TPartUIPackage>(args.ItemType)) {}

void TNItemSourceSetUIPackage::InitByForm(QWidget* form) {
    SetForm(form);
    Choice->InitByForm(form);
}

void TDestSchemaUIPackage::InitByForm(QWidget* form) {
    lblDestSchema = Required<QLabel>(form, "lblDestSchema");
    cbbDestSchema = Required<QComboBox>(form, "cbbDestSchema");
}

void TDestTableUIPackage::InitByForm(QWidget* form) {
    grdTableList = Optional<QTableWidget>(form, "grdTableList");
    cbbDestTable = Required<QComboBox>(form, "cbbDestTable");
    btnNewTable = Required<QPushButton>(form, "btnNewTable");
    btnRefreshTables = Required<QPushButton>(form, "btnRefreshTables");
    cbbLoadType = Required<QComboBox>(form, "cbbLoadType");
    lblUpdateKey = Required<QLabel>(form, "lblUpdateKey");
    cbbUpdateKey = Required<QComboBox>(form, "cbbUpdateKey");
    btnShowTableData = Optional<QPushButton>(form, "btnShowTableData");
    btnShowTableCount = Optional<QPushButton>(form, "btnShowTableCount");
    lblDestTableNote = Optional<QLabel>(form, "lblDestTableNote");
}

void TTableDestUIPackage::InitByForm(QWidget* form) {
    SetForm(form);
    Schema.InitByForm(form);
    Table.InitByForm(form);
}

void TDestBatchDBUIPackage::InitByForm(QWidget* form) {
    grdTableList = Optional<QTableWidget>(form, "grdTableList");
    rgConvertType = Required<QGroupBox>(form, "rgConvertType");
}

// Searches all radio descendants of the group box for an exact caption match; the first in
// findChildren order wins. InitByForm must have run, since rgConvertType is null before it.
QRadioButton* TDestBatchDBUIPackage::ConvertTypeItem(const QString& text) const {
    for (QRadioButton* b : rgConvertType->findChildren<QRadioButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void TSchemaContainUIPackage::InitByForm(QWidget* form) {
    SetForm(form);
    Schema.InitByForm(form);
    Batch.InitByForm(form);
}

// The container package is made by NewDest from the item type and the fixed role name
// "DestSetContainUIPackage".
TNItemDestSetUIPackage::TNItemDestSetUIPackage(const TClassArgs& args)
    : Contain(SessionFactory().NewDest<TPartUIPackage>(args.ItemType, "DestSetContainUIPackage")) {}

void TNItemDestSetUIPackage::InitByForm(QWidget* form) {
    SetForm(form);
    Contain->InitByForm(form);
}

void TFieldMapUIPackage::InitByForm(QWidget* form) {
    grdFields = Required<QTableWidget>(form, "grdFields");
    btnSelectAll = Required<QPushButton>(form, "btnSelectAll");
    btnSelectNone = Required<QPushButton>(form, "btnSelectNone");
}

void TItemMapUIPackage::InitByForm(QWidget* form) {
    grdTables = Required<QTableWidget>(form, "grdTables");
    btnSelectAll = Optional<QPushButton>(form, "btnSelectAll");
    btnSelectNone = Optional<QPushButton>(form, "btnSelectNone");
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
}

void TNItemConvertExecuteUIPackage::InitByForm(QWidget* form) {
    // The base controls are bound first, and they are required on every execute page.
    TConvertExecuteUIPackage::InitByForm(form);
    grdTables = Optional<QTableWidget>(form, "grdTables");
    // The grid decides which rule applies to the batch controls: a form with grdTables but no
    // pbBatch leaves pbBatch null, while a form without grdTables must have all four controls.
    if (grdTables) {
        pbBatch = Optional<QProgressBar>(form, "pbBatch");
        lblBatchMessage = Optional<QLabel>(form, "lblBatchMessage");
        lblBatchNotify = Optional<QLabel>(form, "lblBatchNotify");
        lblBatchPercent = Optional<QLabel>(form, "lblBatchPercent");
        return;
    }
    pbBatch = Required<QProgressBar>(form, "pbBatch");
    lblBatchMessage = Required<QLabel>(form, "lblBatchMessage");
    lblBatchNotify = Required<QLabel>(form, "lblBatchNotify");
    lblBatchPercent = Required<QLabel>(form, "lblBatchPercent");
}

void RegisterUIPackageClasses() {
    // The lambda takes a null pointer only to carry the type: T is recovered by removing the
    // pointer, and the class is registered under SessionClassName of its short name.
    auto reg = [](auto* tag, const char* name) {
        using T = std::remove_pointer_t<decltype(tag)>;
        TRttiUtil::RegisterType<T>(SessionClassName(name));
    };
    // Of this file's packages, the ones listed are those with a TClassArgs constructor; parts used
    // only as members, such as TSourceSchemaUIPackage, are not registered.
    reg(static_cast<TPartUIPackage*>(nullptr), "PartUIPackage");
    reg(static_cast<TXTo1UIPackage*>(nullptr), "XTo1UIPackage");
    reg(static_cast<TBatchConvertUIPackage*>(nullptr), "BatchConvertUIPackage");
    reg(static_cast<TTableSourceUIPackage*>(nullptr), "TableSourceUIPackage");
    reg(static_cast<TQuerySourceUIPackage*>(nullptr), "QuerySourceUIPackage");
    reg(static_cast<TShowDataSourceUIPackage*>(nullptr), "ShowDataSourceUIPackage");
    reg(static_cast<TSchemaChoiceUIPackage*>(nullptr), "SchemaChoiceUIPackage");
    reg(static_cast<TNItemSourceSetUIPackage*>(nullptr), "NItemSourceSetUIPackage");
    reg(static_cast<TTableDestUIPackage*>(nullptr), "TableDestUIPackage");
    reg(static_cast<TSchemaContainUIPackage*>(nullptr), "SchemaContainUIPackage");
    reg(static_cast<TNItemDestSetUIPackage*>(nullptr), "NItemDestSetUIPackage");
    reg(static_cast<TFieldMapUIPackage*>(nullptr), "FieldMapUIPackage");
    reg(static_cast<TNullItemMapUIPackage*>(nullptr), "NullItemMapUIPackage");
    reg(static_cast<TItemMapUIPackage*>(nullptr), "ItemMapUIPackage");
    reg(static_cast<TConvertExecuteUIPackage*>(nullptr), "ConvertExecuteUIPackage");
    reg(static_cast<TNItemConvertExecuteUIPackage*>(nullptr), "NItemConvertExecuteUIPackage");
}

} // namespace velmora
