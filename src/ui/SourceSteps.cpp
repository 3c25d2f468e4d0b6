/*
 * Three wizard steps choose the source of a conversion: one table or view with a sample grid, one
 * SQL query with a sample grid, or a ticked set of tables. Each step reads the session's options
 * in LoadFromSession and writes them back as the user chooses. SaveAndValidate returns an error
 * text, or an empty string when the step may go on. Table lists come from the source factory's
 * dictionary, so a missing factory gives empty lists. Each reference dynamic_cast expects the
 * session to hold the option type matching the step, and throws std::bad_cast otherwise.
 */
#include "app/AppGlobals.h"
#include "app/DBObjectFactory.h"
#include "db/DBDictionary.h"
#include "session/ConvertSession.h"
#include "session/QuerySourceOptions.h"
#include "session/SourceSetChoiceOptions.h"
#include "session/SourceSetOptions.h"
#include "session/TableSourceOptions.h"
#include "ui/SqlEditor.h"
#include "ui/WizardSteps.h"
#include "ui_OpenQueryDlg.h"
#include "ui_OpenTableDlg.h"
#include "ui_SelectSourceDBSchemaDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace velmora {

namespace {

// Returns null when no source factory is set; callers treat that as a database with nothing in it.
TDBDictionary* SourceDictionary() {
    TDBObjectFactory* f = AppGlobals().SourceDBObjectFactory;
    return f ? f->DictionaryAs<TDBDictionary>() : nullptr;
}

// Tables come first, and views are appended only when asked for; both lookups get the same empty
// argument. Example: tables A and B with view V and views=true give A, B, V.
std::vector<std::string> SourceTables(bool views) {
    std::vector<std::string> out;
    if (TDBDictionary* d = SourceDictionary()) {
        out = d->GetTables("");
        if (views)
            for (const std::string& v : d->GetViews(""))
                out.push_back(v);
    }
    return out;
}

// The databases of this program have no schemas: the schema controls stay hidden.
void HideSchema(TSourceSchemaUIPackage& ui) {
    // A missing dictionary counts as no schemas, so both schema controls are hidden.
    TDBDictionary* d = SourceDictionary();
    bool schemas = d && d->HasSchemas();
    ui.lblSourceSchema->setVisible(schemas);
    ui.cbbSourceSchema->setVisible(schemas);
}

} // namespace

TWizardStep::TWizardStep(TConvertSession& session, const QString& name) : FSession(session) {
    setObjectName(name);
    // Warn is a replaceable callback; by default it shows a warning box parented to this step.
    Warn = [this](const QString& text) { QMessageBox::warning(this, "Velmora", text); };
}

// --- TOpenTableDlg ---

TOpenTableDlg::TOpenTableDlg(TConvertSession& session) : TWizardStep(session, "OpenTableDlg") {
    // The generated Ui object is a temporary that only builds the widgets on this form; the code
    // reaches them later through FUI.
    Ui::OpenTableDlg().setupUi(this);
    FUI.InitByForm(this);
    FTable = FUI.cbbSourceTable;
    HideSchema(FUI);
    // Toggling views refills the list and keeps the current name if it is still listed.
    connect(FUI.chkShowViews, &QCheckBox::toggled, this, [this] { FillTables(); });
    // A user change of the chosen table reloads the sample; the refill in FillTables is blocked
    // from reaching here.
    connect(FTable, &QComboBox::currentIndexChanged, this, [this] { TableChosen(); });
}

void TOpenTableDlg::FillTables() {
    QString current = FTable->currentText();
    // Blocked so that clearing, refilling and reselecting don't each fire TableChosen.
    QSignalBlocker block(FTable);
    FTable->clear();
    for (const std::string& t : SourceTables(FUI.chkShowViews->isChecked()))
        FTable->addItem(QString::fromStdString(t));
    // findText gives -1 when the old name is gone, for example a view after views were hidden, and
    // that leaves nothing selected.
    FTable->setCurrentIndex(FTable->findText(current));
}

void TOpenTableDlg::LoadFromSession() {
    auto& src = dynamic_cast<TTableSourceOptions&>(FSession.SourceOptions());
    {
        // Blocked so restoring the checkbox doesn't trigger a refill before the list is built
        // below.
        QSignalBlocker block(FUI.chkShowViews);
        FUI.chkShowViews->setChecked(src.SchemaOptions().ShowViews);
    }
    FillTables();
    QString name = QString::fromStdString(src.TableName());
    // MatchFixedString matches without regard to case, so a stored name that differs only in case
    // still selects the listed entry.
    FTable->setCurrentIndex(FTable->findText(name, Qt::MatchFixedString));
    // Called explicitly because setCurrentIndex emits only when the index actually changes.
    if (FTable->currentIndex() >= 0)
        TableChosen();
    else if (!name.isEmpty())
        Warn("Source DB Table: \"" + name + "\" not exists."); // no table chosen: Next asks for one
}

namespace {

// The origin columns and sample rows of the source into a grid.
void FillSample(QTableWidget* grid, const TSourceOptions& src) {
    const auto& cols = src.OriginColumns();
    // The grid takes its column count from the origin columns, not from the width of the rows.
    grid->setColumnCount(static_cast<int>(cols.size()));
    QStringList headers;
    for (const std::string& c : cols)
        headers << QString::fromStdString(c);
    grid->setHorizontalHeaderLabels(headers);
    const auto& rows = src.SampleRows();
    grid->setRowCount(static_cast<int>(rows.size()));
    // A row shorter than the header leaves its last cells empty; each cell gets a new item that
    // the grid takes over.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            grid->setItem(static_cast<int>(r), static_cast<int>(c),
                          new QTableWidgetItem(QString::fromStdString(rows[r][c])));
    grid->resizeColumnsToContents();
}

} // namespace

void TOpenTableDlg::TableChosen() {
    auto& src = dynamic_cast<TTableSourceOptions&>(FSession.SourceOptions());
    // Cleared first, so an empty name leaves no stale sample behind.
    FUI.grdData->clear();
    FUI.grdData->setRowCount(0);
    std::string name = FTable->currentText().toStdString();
    // An empty combo text stops here and leaves the options untouched.
    if (name.empty()) return;
    // Compared before the name is stored: another table drops the selection made for the old one,
    // while choosing the same table again keeps it.
    if (name != src.TableName()) src.ClearSelection();
    src.TableOptions().TableName = name;
    src.SchemaOptions().ShowViews = FUI.chkShowViews->isChecked();
    src.Refresh(); // origin columns and at most ten rows
    FillSample(FUI.grdData, src);
}

// --- TOpenQueryDlg ---

TOpenQueryDlg::TOpenQueryDlg(TConvertSession& session) : TWizardStep(session, "OpenQueryDlg") {
    // Kept as a local so its chkWordWrap can be connected below; the widgets stay on the form
    // after it goes.
    Ui::OpenQueryDlg ui;
    ui.setupUi(this);
    FUI.InitByForm(this);
    SetupSqlEditor(FUI.edtSql);
    connect(ui.chkWordWrap, &QCheckBox::toggled, this, [this](bool on) {
        FUI.edtSql->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
    // Errors from the refresh reach the user as a warning instead of leaving the slot.
    connect(FUI.btnGetFields, &QPushButton::clicked, this, [this] {
        try {
            ShowData();
        } catch (const std::exception& e) {
            Warn(QString::fromUtf8(e.what()));
        }
    });
}

QString TOpenQueryDlg::Sql() const {
    return FUI.edtSql->text();
}

void TOpenQueryDlg::SetSql(const QString& sql) {
    FUI.edtSql->setText(sql);
}

void TOpenQueryDlg::LoadFromSession() {
    auto& src = dynamic_cast<TQuerySourceOptions&>(FSession.SourceOptions());
    // The session keeps CRLF line ends and the editor LF, so "a\r\nb" shows as "a\nb"; ShowData
    // and SaveAndValidate convert back.
    FUI.edtSql->setText(QString::fromStdString(src.QueryOptions().Sql).replace("\r\n", "\n"));
}

void TOpenQueryDlg::ShowData() {
    auto& src = dynamic_cast<TQuerySourceOptions&>(FSession.SourceOptions());
    std::string sql = Sql().replace("\n", "\r\n").toStdString();
    // Compared before storing: a changed query drops the selection made for the old one.
    if (sql != src.QueryOptions().Sql) src.ClearSelection();
    src.QueryOptions().Sql = sql;
    FUI.grdData->clear();
    FUI.grdData->setRowCount(0);
    src.Refresh();
    FillSample(FUI.grdData, src);
}

QString TOpenQueryDlg::SaveAndValidate() {
    // Whitespace-only text counts as no query.
    if (Sql().trimmed().isEmpty()) {
        FUI.edtSql->setFocus();
        return "Please input query.";
    }
    auto& src = dynamic_cast<TQuerySourceOptions&>(FSession.SourceOptions());
    // Refreshes when the stored SQL differs from the CRLF-converted editor text, or when no origin
    // columns have been read yet; an error from ShowData is not caught here.
    if (src.QueryOptions().Sql != Sql().replace("\n", "\r\n").toStdString() || src.OriginCount() == 0)
        ShowData();
    return {};
}

QString TOpenTableDlg::SaveAndValidate() {
    if (FTable->currentText().trimmed().isEmpty()) {
        FTable->setFocus();
        return "choice or input table name";
    }
    auto& src = dynamic_cast<TTableSourceOptions&>(FSession.SourceOptions());
    // TableChosen runs only when the text differs exactly from the stored name, and it stores the
    // new name.
    if (src.TableName() != FTable->currentText().toStdString()) TableChosen();
    return {};
}

// --- TSelectSourceDBSchemaDlg ---

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg(TConvertSession& session)
    : TWizardStep(session, "SelectSourceDBSchemaDlg") {
    Ui::SelectSourceDBSchemaDlg().setupUi(this);
    FUI.InitByForm(this);
    FGrid = FUI.grdTableList;
    HideSchema(FUI);
    // Sets column 0 of every row; it expects each row to have the checkbox item that FillTables
    // creates.
    auto tickAll = [this](bool on) {
        for (int r = 0; r < FGrid->rowCount(); ++r)
            FGrid->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(FUI.btnSelectAll, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(FUI.btnSelectNone, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
    connect(FUI.chkShowViews, &QCheckBox::toggled, this, [this] { FillTables(); });
}

void TSelectSourceDBSchemaDlg::FillTables() {
    // Names ticked before the refill are gathered so they survive it.
    std::vector<std::string> ticked;
    for (int r = 0; r < FGrid->rowCount(); ++r)
        if (FGrid->item(r, 0)->checkState() == Qt::Checked)
            ticked.push_back(FGrid->item(r, 1)->text().toStdString());
    auto tables = SourceTables(FUI.chkShowViews->isChecked());
    // Reshapes the grid; each row then gets fresh items that replace the old ones.
    FGrid->setRowCount(static_cast<int>(tables.size()));
    for (size_t r = 0; r < tables.size(); ++r) {
        auto* inc = new QTableWidgetItem;
        inc->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        inc->setCheckState(Qt::Unchecked);
        FGrid->setItem(static_cast<int>(r), 0, inc);
        FGrid->setItem(static_cast<int>(r), 1, new QTableWidgetItem(QString::fromStdString(tables[r])));
    }
    // Rows whose names are still listed get ticked again; ticked names no longer listed are
    // dropped.
    Select(ticked);
}

void TSelectSourceDBSchemaDlg::Select(const std::vector<std::string>& names) {
    // Matches exact, case-sensitive names and sets every row, so rows not named are unticked;
    // duplicate names change nothing.
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        std::string t = FGrid->item(r, 1)->text().toStdString();
        bool on = std::find(names.begin(), names.end(), t) != names.end();
        FGrid->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void TSelectSourceDBSchemaDlg::LoadFromSession() {
    // Expects the session's source set to be an N-item set whose choice is a schema choice;
    // otherwise bad_cast is thrown.
    auto& choice = dynamic_cast<TSchemaChoiceOptions&>(
        dynamic_cast<TNItemSourceSetOptions&>(FSession.SourceSet()).Choice());
    {
        // Blocked so the list is built once, by the FillTables call below.
        QSignalBlocker block(FUI.chkShowViews);
        FUI.chkShowViews->setChecked(choice.SchemaOptions().ShowViews);
    }
    FillTables();
    // Ticks the stored items once the list is built; stored names that are not listed stay
    // unticked.
    Select(choice.ItemsOptions().Items);
}

QString TSelectSourceDBSchemaDlg::SaveAndValidate() {
    auto& choice = dynamic_cast<TSchemaChoiceOptions&>(
        dynamic_cast<TNItemSourceSetOptions&>(FSession.SourceSet()).Choice());
    std::vector<std::string> items;
    for (int r = 0; r < FGrid->rowCount(); ++r)
        if (FGrid->item(r, 0)->checkState() == Qt::Checked)
            items.push_back(FGrid->item(r, 1)->text().toStdString());
    // The options are written before the check, so an empty selection is still stored.
    choice.SchemaOptions().ShowViews = FUI.chkShowViews->isChecked();
    choice.ItemsOptions().Items = items;
    if (items.empty()) {
        FGrid->setFocus();
        return "Please select items.";
    }
    return {};
}

} // namespace velmora
