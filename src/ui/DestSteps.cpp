/*
 * Three wizard steps for the destination side of a conversion. Each step reads the session in
 * LoadFromSession, updates its view in Entered, and writes back in SaveAndValidate, which returns
 * a message for the user or empty text when the step may be left. TSetTableDlg ties one
 * destination table, its load type and its update key to a TFieldMapView, and rebuilds the map
 * from the table's structure whenever the table name changes. TSelectDestDBSchemaDlg lists the
 * destination tables and sets one load type for a whole set of tables. TSummaryDlg holds the row
 * range, the allowed error count and the log file, and shows the session's description.
 */
#include "app/AppGlobals.h"
#include "app/DBObjectFactory.h"
#include "app/core/Environment.h"
#include "app/core/TextUtils.h"
#include "db/DBDictionary.h"
#include "db/TableStruct.h"
#include "session/ConvertSession.h"
#include "session/DestSetContainOptions.h"
#include "session/DestSetOptions.h"
#include "session/SourceSetChoiceOptions.h"
#include "session/SourceSetOptions.h"
#include "session/TableDestOptions.h"
#include "parse/DateFormatMatcher.h"
#include "ui/FieldMapGrid.h"
#include "ui/WizardSteps.h"
#include "ui_SelectDestDBSchemaDlg.h"
#include "ui_SetTableDlg.h"
#include "ui_SummaryDlg.h"

#include "db/CreateTableCommand.h"
#include "session/TableSourceOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace velmora {

namespace {

// Without a destination connection the list is empty, so every table name counts as new.
std::vector<std::string> DestTables() {
    TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
    if (!f) return {};
    return f->DictionaryAs<TDBDictionary>()->GetTables("");
}

// The structure of an existing destination table; null for a new one.
std::unique_ptr<TDBTableStruct> DestStruct(const std::string& table) {
    TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
    if (!f || table.empty()) return nullptr;
    bool exists = false;
    // Names are compared without regard to case, so a table name typed in other case still finds
    // its structure.
    for (const std::string& t : DestTables())
        exists = exists || SameText(t, table);
    if (!exists) return nullptr;
    auto s = std::make_unique<TDBTableStruct>();
    s->SetFactory(f);
    s->TableName = table;
    s->FillStruct();
    return s;
}

// The databases of this program have no schemas: the schema controls stay hidden.
void HideSchema(TDestSchemaUIPackage& ui) {
    TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
    // Without a destination connection the schema controls are hidden as well.
    bool schemas = f && f->DictionaryAs<TDBDictionary>()->HasSchemas();
    ui.lblDestSchema->setVisible(schemas);
    ui.cbbDestSchema->setVisible(schemas);
}

} // namespace

// --- TSetTableDlg ---

TSetTableDlg::TSetTableDlg(TConvertSession& session) : TWizardStep(session, "SetTableDlg") {
    Ui::SetTableDlg().setupUi(this);
    FUI.InitByForm(this);
    FMapUI.InitByForm(this);
    FTable = FUI.cbbDestTable;
    FLoadType = FUI.cbbLoadType;
    FUpdateKey = FUI.cbbUpdateKey;
    HideSchema(FUI);
    FMap = std::make_unique<TFieldMapView>(FMapUI.grdFields);
    // A format is suggested only when the chosen table exists; the matcher judges the field by
    // this map row and the source's sample rows.
    FMap->SuggestDateFormat = [this](int row, const QString& field) {
        if (!FDestStruct) return QString();
        TTableDateFormatMatcher matcher(FDestStruct.get());
        return QString::fromStdString(matcher.Suggest(field.toStdString(), static_cast<size_t>(row),
                                                      FSession.SourceOptions().SampleRows()));
    };
    connect(FMapUI.btnSelectAll, &QPushButton::clicked, this, [this] { FMap->SelectAll(true); });
    connect(FMapUI.btnSelectNone, &QPushButton::clicked, this, [this] { FMap->SelectAll(false); });
    // Refreshing the list can change whether the typed table exists, so the map is rebuilt too.
    connect(FUI.btnRefreshTables, &QPushButton::clicked, this, [this] {
        FillTables();
        RefreshMap();
    });
    // A failure while creating a table is shown as a warning and does not leave the slot.
    connect(FUI.btnNewTable, &QPushButton::clicked, this, [this] {
        try {
            CreateNewTable();
        } catch (const std::exception& e) {
            Warn(QString::fromUtf8(e.what()));
        }
    });
    connect(FTable, &QComboBox::currentTextChanged, this, [this] { RefreshMap(); });
    connect(FLoadType, &QComboBox::currentIndexChanged, this, [this] { LoadTypeChanged(); });
    // Sets the update key's visibility for the load type shown at start.
    LoadTypeChanged();
}

TSetTableDlg::~TSetTableDlg() = default;

void TSetTableDlg::FillTables() {
    QString typed = FTable->currentText();
    // The signals are blocked so that clearing and refilling the list does not rebuild the map on
    // each text change; the typed name is put back even when it is not in the list.
    QSignalBlocker block(FTable);
    FTable->clear();
    for (const std::string& t : DestTables())
        FTable->addItem(QString::fromStdString(t));
    FTable->setCurrentText(typed);
}

void TSetTableDlg::LoadTypeChanged() {
    // Only Update and Upsert need a key, and the texts are compared exactly.
    bool key = FLoadType->currentText() == "Update" || FLoadType->currentText() == "Upsert";
    FUI.lblUpdateKey->setVisible(key);
    FUpdateKey->setVisible(key);
}

void TSetTableDlg::LoadFromSession() {
    auto& dest = dynamic_cast<TTableDestOptions&>(FSession.DestOptions());
    FillTables();
    {
        // The signals are blocked so that the map is not rebuilt before the load type and key are
        // restored; RefreshMap runs once further down.
        QSignalBlocker block(FTable);
        FTable->setCurrentText(QString::fromStdString(dest.TableOptions().TableName));
    }
    QString load = QString::fromStdString(dest.TableOptions().LoadType);
    // The saved load type is matched regardless of case; an unknown or empty one falls back to the
    // first item.
    FLoadType->setCurrentIndex(std::max(0, FLoadType->findText(load, Qt::MatchFixedString)));
    if (dest.TableOptions().TableName.empty()) return;
    RefreshMap();
    // The key is set after RefreshMap, because RefreshMap refills the key list and would drop a
    // key that is not yet in it.
    FUpdateKey->setCurrentText(QString::fromStdString(dest.TableOptions().UpdateKey));
    TSourceOptions& src = FSession.SourceOptions();
    try {
        PrepareSource();
    } catch (const std::exception&) {
        return; // the source step reports what is wrong with the source
    }
    // LoadFrom builds the rows from the source columns, so PrepareSource must have run first.
    FMap->LoadFrom(src, dest);
}

void TSetTableDlg::PrepareSource() {
    TSourceOptions& src = FSession.SourceOptions();
    // For N to 1 the source options are pointed at the first chosen table before the refresh; with
    // nothing chosen the source is left as it is.
    bool set = FSession.ConvertTypeOptions().IsNTo1();
    if (set) {
        // The map lists the columns of the first chosen table.
        auto& sources = dynamic_cast<TNItemSourceSetOptions&>(FSession.SourceSet());
        if (sources.Choice().SelectedCount() == 0) return;
        sources.Choice().ConfigSourceOptions(src, 0);
    }
    // A single source is refreshed only while it has no columns; a set is refreshed every time
    // because its options were just reconfigured.
    if (src.OriginCount() == 0 || set) src.Refresh();
}

void TSetTableDlg::Entered() {
    TSourceOptions& src = FSession.SourceOptions();
    PrepareSource();
    // The list is filled only once here; later refills come from the refresh button or from table
    // creation.
    if (FTable->count() == 0) FillTables();
    // An empty table name defaults to the source item's name, so a destination table of the same
    // name is mapped at once.
    if (FTable->currentText().isEmpty()) FTable->setCurrentText(QString::fromStdString(src.GetItemName()));
    RefreshMap();
}

void TSetTableDlg::RefreshMap() {
    // A name that is not an existing table gives no structure: no fields to map to, no key choices
    // and an empty format list, which hides the format column.
    FDestStruct = DestStruct(FTable->currentText().trimmed().toStdString());
    std::vector<std::string> fields;
    QStringList formats;
    if (FDestStruct) {
        for (size_t i = 0; i < FDestStruct->FieldNames.Count(); ++i)
            fields.push_back(FDestStruct->FieldNames[i]);
        for (const std::string& f : TTableDateFormatMatcher(FDestStruct.get()).GetFormats())
            formats << QString::fromStdString(f);
    }
    QString key = FUpdateKey->currentText();
    FUpdateKey->clear();
    for (const std::string& f : fields)
        FUpdateKey->addItem(QString::fromStdString(f));
    // The previous key stays chosen if the new table has it; otherwise findText gives -1 and the
    // key is left empty.
    FUpdateKey->setCurrentIndex(FUpdateKey->findText(key));
    FMap->SetDateFormats(formats);
    // SetColumns keeps the current rows when both lists and the row count are unchanged.
    FMap->SetColumns(FSession.SourceOptions().OriginColumns(), fields);
}

void TSetTableDlg::CreateNewTable() {
    TDBObjectFactory* destFactory = AppGlobals().DestDBObjectFactory;
    TDBObjectFactory* sourceFactory = AppGlobals().SourceDBObjectFactory;
    // Both connections are needed: the source describes the columns and the destination receives
    // the table.
    if (!destFactory || !sourceFactory) return;
    PrepareSource();
    TSourceOptions& src = FSession.SourceOptions();
    TDestTableSource source;
    source.Name = src.GetItemName();
    // A table source gives the creator its schema, name and dictionary to copy from.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&src)) {
        source.Kind = TDestTableSource::skTable;
        source.DBType = sourceFactory->GetDBType();
        source.Schema = table->Schema();
        source.Name = table->TableName();
        source.Dictionary = sourceFactory->DictionaryAs<TDBDictionary>();
    } else {
        // A query: its columns with their kinds as the reader sees them.
        source.Kind = TDestTableSource::skQuery;
        // A query has no dictionary entry, so it is prepared to learn the kinds of its columns.
        src.PrepareConvert();
        source.FieldKindNames = src.TableStruct().GetFieldKindNames();
    }
    TDestTableCreator creator(destFactory, destFactory->GetDBType(), "");
    creator.SetSource(source);
    // If Execute reports false, the list and the map stay as they are.
    if (!creator.Execute()) return;
    FillTables();
    // Choosing the created table fires the text-change slot, which rebuilds the map for it.
    FTable->setCurrentText(QString::fromStdString(creator.GetCreatedTableName()));
    RefreshMap();
}

QString TSetTableDlg::SaveAndValidate() {
    auto& dest = dynamic_cast<TTableDestOptions&>(FSession.DestOptions());
    QString table = FTable->currentText().trimmed();
    if (table.isEmpty()) {
        FTable->setFocus();
        return "select table name";
    }
    if (FLoadType->currentText().isEmpty()) return "select load type";
    // The load type text is checked as well because isVisible is false whenever the step itself is
    // not shown.
    bool key = FUpdateKey->isVisible() || FLoadType->currentText() == "Update" ||
               FLoadType->currentText() == "Upsert";
    if (key && FUpdateKey->currentText().isEmpty()) {
        FUpdateKey->setFocus();
        return "select update key";
    }
    // The table choices are stored before the map is validated, so they are kept even when this
    // call returns a map message.
    dest.TableOptions().TableName = table.toStdString();
    dest.TableOptions().LoadType = FLoadType->currentText().toStdString();
    dest.TableOptions().UpdateKey = key ? FUpdateKey->currentText().toStdString() : std::string();
    if (QString m = FMap->Validate(); !m.isEmpty()) return m;
    // The update key must be the destination of some ticked row; for example, key id fails when
    // the row mapped to id is unticked.
    if (key) {
        bool mapped = false;
        for (int r = 0; r < FMap->RowCount(); ++r)
            mapped = mapped || (FMap->Included(r) && FMap->DestField(r) == FUpdateKey->currentText());
        if (!mapped) return "Please check Update Key: " + FUpdateKey->currentText();
    }
    // The table's structure tells which fields keep a date format.
    dest.ClearFields();
    dest.Refresh();
    // SaveTo writes the selected source columns and their destination fields in row order.
    FMap->SaveTo(FSession.SourceOptions(), dest);
    return {};
}

// --- TSelectDestDBSchemaDlg ---

TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg(TConvertSession& session)
    : TWizardStep(session, "SelectDestDBSchemaDlg") {
    Ui::SelectDestDBSchemaDlg().setupUi(this);
    FUI.InitByForm(this);
    HideSchema(FUI);
}

void TSelectDestDBSchemaDlg::LoadFromSession() {
    // Only "Append" checks the append choice; any other saved load type checks replace.
    auto& contain = dynamic_cast<TSchemaContainOptions&>(
        dynamic_cast<TNItemDestSetOptions&>(FSession.DestSet()).Contain());
    (contain.BatchOptions().LoadType == "Append" ? AppendButton() : ReplaceButton())->setChecked(true);
}

void TSelectDestDBSchemaDlg::Entered() {
    // A form without the table list skips the listing.
    if (!FUI.grdTableList) return;
    auto tables = DestTables();
    // The row count is set to the current number of tables, so rows left from an earlier visit go
    // away; the grid owns each new item.
    FUI.grdTableList->setRowCount(static_cast<int>(tables.size()));
    for (size_t r = 0; r < tables.size(); ++r)
        FUI.grdTableList->setItem(static_cast<int>(r), 0,
                                  new QTableWidgetItem(QString::fromStdString(tables[r])));
}

// Always succeeds; if no item is checked, the saved load type stays as it was.
QString TSelectDestDBSchemaDlg::SaveAndValidate() {
    auto& contain = dynamic_cast<TSchemaContainOptions&>(
        dynamic_cast<TNItemDestSetOptions&>(FSession.DestSet()).Contain());
    // The load type of every table is the caption of the chosen item.
    for (QRadioButton* item : FUI.rgConvertType->findChildren<QRadioButton*>())
        if (item->isChecked()) contain.BatchOptions().LoadType = item->text().toStdString();
    contain.Refresh();
    return {};
}

// --- TSummaryDlg ---

TSummaryDlg::TSummaryDlg(TConvertSession& session) : TWizardStep(session, "SummaryDlg") {
    Ui::SummaryDlg ui;
    ui.setupUi(this);
    FMemo = ui.memSummary;
    FRowsUI.InitByForm(this);
    FMiscUI.InitByForm(this);
    connect(FRowsUI.cbbConvertRows, &QComboBox::currentIndexChanged, this, [this] { RowsTypeChanged(); });
    // The log file button is optional on the form; without it only the name already in the field
    // is used.
    if (FMiscUI.btnLogFile)
        connect(FMiscUI.btnLogFile, &QToolButton::clicked, this, [this] {
            QString name = QFileDialog::getSaveFileName(this, "Log File", FMiscUI.edtLogFile->text(),
                                                        "Log files (*.log)");
            if (name.isEmpty()) return;
            // A chosen file that cannot be opened is reported, and the name field is cleared.
            if (QString m = SetLogFile(name); !m.isEmpty()) Warn(m);
        });
    RowsTypeChanged();
}

QString TSummaryDlg::SetLogFile(const QString& name) {
    // Opened for appending as the run will; a file made only by this check
    // is removed again.
    std::string file = name.toStdString();
    // This is checked before opening because fopen with "a" creates a file that does not exist.
    bool existed = std::filesystem::exists(file);
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code ec;
    // Directory errors are ignored here; a folder that cannot be made shows up as fopen failing.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // errno is cleared so that the message reflects fopen's own failure.
    errno = 0;
    std::FILE* f = std::fopen(file.c_str(), "a");
    if (!f) {
        QString cause = QString::fromLocal8Bit(std::strerror(errno));
        FMiscUI.edtLogFile->clear();
        return "Can not create log file \"" + name + "\": " + cause + ", please select another file.";
    }
    std::fclose(f);
    // Only a file that this check created is removed; an existing log keeps its content, since "a"
    // never truncates.
    if (!existed) std::filesystem::remove(file, ec);
    FMiscUI.edtLogFile->setText(name);
    return {};
}

void TSummaryDlg::RowsTypeChanged() {
    // The count fields are shown only for "Part" and hidden for any other choice.
    bool part = FRowsUI.cbbConvertRows->currentText() == "Part";
    FRowsUI.edtConvertRows->setVisible(part);
    FRowsUI.lblSkipRows->setVisible(part);
    FRowsUI.edtSkipRows->setVisible(part);
}

void TSummaryDlg::LoadFromSession() {
    auto& rows = FSession.RowsSelectOptions();
    // Index 1 stands for a partial range and 0 for any other; the index change also shows or hides
    // the count fields.
    FRowsUI.cbbConvertRows->setCurrentIndex(rows.IsPart() ? 1 : 0);
    FRowsUI.edtConvertRows->setValue(static_cast<int>(rows.LoadRows));
    FRowsUI.edtSkipRows->setValue(static_cast<int>(rows.SkipRows));
    auto& misc = FSession.MiscOptions();
    FMiscUI.edtErrorsToAllow->setValue(static_cast<int>(misc.ErrorsToAllow));
    QString log = QString::fromStdString(misc.LogFile);
    if (log.isEmpty())
        log = QString::fromStdString(GetAppDataFolder("Velmora")) +
              QDate::currentDate().toString("yyyyMMdd") + ".log";
    FMiscUI.edtLogFile->setText(log);
}

void TSummaryDlg::Entered() {
    // CRLF line ends are changed to LF before the text goes into the text edit.
    FMemo->setPlainText(QString::fromStdString(FSession.GetDescription()).replace("\r\n", "\n"));
}

// The values are stored as shown, without checks, so this step always lets the wizard go on; the
// log file is checked only when it is picked with the button.
QString TSummaryDlg::SaveAndValidate() {
    auto& rows = FSession.RowsSelectOptions();
    rows.LoadRowsType = FRowsUI.cbbConvertRows->currentText().toStdString();
    rows.LoadRows = FRowsUI.edtConvertRows->value();
    rows.SkipRows = FRowsUI.edtSkipRows->value();
    auto& misc = FSession.MiscOptions();
    misc.ErrorsToAllow = FMiscUI.edtErrorsToAllow->value();
    misc.LogFile = FMiscUI.edtLogFile->text().toStdString();
    return {};
}

} // namespace velmora
