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
#include "ui/FieldMapGrid.h"
#include "ui/WizardSteps.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

std::vector<std::string> DestTables() {
    TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
    if (!f) return {};
    return f->DictionaryAs<TDBDictionary>()->GetTables("");
}

// The field names of an existing destination table; none for a new one.
std::vector<std::string> DestFieldNames(const std::string& table) {
    TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
    if (!f || table.empty()) return {};
    bool exists = false;
    for (const std::string& t : DestTables())
        exists = exists || SameText(t, table);
    if (!exists) return {};
    TDBTableStruct s;
    s.SetFactory(f);
    s.TableName = table;
    s.FillStruct();
    std::vector<std::string> out;
    for (size_t i = 0; i < s.FieldNames.Count(); ++i)
        out.push_back(s.FieldNames[i]);
    return out;
}

} // namespace

// --- TSetTableDlg ---

TSetTableDlg::TSetTableDlg(TConvertSession& session) : TWizardStep(session, "SetTableDlg") {
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* tableRow = new QHBoxLayout;
    FTable = new QComboBox;
    FTable->setObjectName("cbbDestTable");
    FTable->setEditable(true);
    FTable->setMinimumWidth(260);
    auto* refresh = new QPushButton("Refresh Tables");
    refresh->setObjectName("btnRefreshTables");
    refresh->setToolTip("Read the table list again");
    tableRow->addWidget(FTable);
    tableRow->addWidget(refresh);
    tableRow->addStretch();
    auto* tableLabel = new QLabel("Table");
    tableLabel->setObjectName("lblDestTable");
    form->addRow(tableLabel, tableRow);
    FLoadType = new QComboBox;
    FLoadType->setObjectName("cbbLoadType");
    FLoadType->addItems({"Append", "Replace", "Update", "Upsert"});
    form->addRow("Load Type ", FLoadType);
    FUpdateKeyLabel = new QLabel("Update Key");
    FUpdateKeyLabel->setObjectName("lblUpdateKey");
    FUpdateKey = new QComboBox;
    FUpdateKey->setObjectName("cbbUpdateKey");
    form->addRow(FUpdateKeyLabel, FUpdateKey);
    lay->addLayout(form);
    auto* box = new QGroupBox("Columns Map");
    auto* boxLay = new QVBoxLayout(box);
    FFields = new QTableWidget;
    FFields->setObjectName("grdFields");
    FMap = std::make_unique<TFieldMapView>(FFields);
    boxLay->addWidget(FFields);
    auto* buttons = new QHBoxLayout;
    auto* all = new QPushButton("Select All");
    all->setObjectName("btnSelectAll");
    auto* none = new QPushButton("Select None");
    none->setObjectName("btnSelectNone");
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    boxLay->addLayout(buttons);
    lay->addWidget(box);
    connect(all, &QPushButton::clicked, this, [this] { FMap->SelectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { FMap->SelectAll(false); });
    connect(refresh, &QPushButton::clicked, this, [this] {
        FillTables();
        RefreshMap();
    });
    connect(FTable, &QComboBox::currentTextChanged, this, [this] { RefreshMap(); });
    connect(FLoadType, &QComboBox::currentIndexChanged, this, [this] { LoadTypeChanged(); });
    LoadTypeChanged();
}

TSetTableDlg::~TSetTableDlg() = default;

void TSetTableDlg::FillTables() {
    QString typed = FTable->currentText();
    QSignalBlocker block(FTable);
    FTable->clear();
    for (const std::string& t : DestTables())
        FTable->addItem(QString::fromStdString(t));
    FTable->setCurrentText(typed);
}

void TSetTableDlg::LoadTypeChanged() {
    bool key = FLoadType->currentText() == "Update" || FLoadType->currentText() == "Upsert";
    FUpdateKeyLabel->setVisible(key);
    FUpdateKey->setVisible(key);
}

void TSetTableDlg::LoadFromSession() {
    auto& dest = dynamic_cast<TTableDestOptions&>(FSession.DestOptions());
    FillTables();
    {
        QSignalBlocker block(FTable);
        FTable->setCurrentText(QString::fromStdString(dest.TableOptions().TableName));
    }
    QString load = QString::fromStdString(dest.TableOptions().LoadType);
    FLoadType->setCurrentIndex(std::max(0, FLoadType->findText(load, Qt::MatchFixedString)));
    if (dest.TableOptions().TableName.empty()) return;
    RefreshMap();
    FUpdateKey->setCurrentText(QString::fromStdString(dest.TableOptions().UpdateKey));
    TSourceOptions& src = FSession.SourceOptions();
    try {
        PrepareSource();
    } catch (const std::exception&) {
        return; // the source step reports what is wrong with the source
    }
    FMap->LoadFrom(src, dest);
}

void TSetTableDlg::PrepareSource() {
    TSourceOptions& src = FSession.SourceOptions();
    bool set = FSession.ConvertTypeOptions().IsNTo1();
    if (set) {
        // The map lists the columns of the first chosen table.
        auto& sources = dynamic_cast<TNItemSourceSetOptions&>(FSession.SourceSet());
        if (sources.Choice().SelectedCount() == 0) return;
        sources.Choice().ConfigSourceOptions(src, 0);
    }
    if (src.OriginCount() == 0 || set) src.Refresh();
}

void TSetTableDlg::Entered() {
    TSourceOptions& src = FSession.SourceOptions();
    PrepareSource();
    if (FTable->count() == 0) FillTables();
    if (FTable->currentText().isEmpty()) FTable->setCurrentText(QString::fromStdString(src.GetItemName()));
    RefreshMap();
}

void TSetTableDlg::RefreshMap() {
    std::vector<std::string> fields = DestFieldNames(FTable->currentText().trimmed().toStdString());
    QString key = FUpdateKey->currentText();
    FUpdateKey->clear();
    for (const std::string& f : fields)
        FUpdateKey->addItem(QString::fromStdString(f));
    FUpdateKey->setCurrentIndex(FUpdateKey->findText(key));
    FMap->SetColumns(FSession.SourceOptions().OriginColumns(), fields);
}

QString TSetTableDlg::SaveAndValidate() {
    auto& dest = dynamic_cast<TTableDestOptions&>(FSession.DestOptions());
    QString table = FTable->currentText().trimmed();
    if (table.isEmpty()) {
        FTable->setFocus();
        return "select table name";
    }
    if (FLoadType->currentText().isEmpty()) return "select load type";
    bool key = FUpdateKey->isVisible() || FLoadType->currentText() == "Update" ||
               FLoadType->currentText() == "Upsert";
    if (key && FUpdateKey->currentText().isEmpty()) {
        FUpdateKey->setFocus();
        return "select update key";
    }
    dest.TableOptions().TableName = table.toStdString();
    dest.TableOptions().LoadType = FLoadType->currentText().toStdString();
    dest.TableOptions().UpdateKey = key ? FUpdateKey->currentText().toStdString() : std::string();
    if (QString m = FMap->Validate(); !m.isEmpty()) return m;
    if (key) {
        bool mapped = false;
        for (int r = 0; r < FMap->RowCount(); ++r)
            mapped = mapped || (FMap->Included(r) && FMap->DestField(r) == FUpdateKey->currentText());
        if (!mapped) return "Please check Update Key: " + FUpdateKey->currentText();
    }
    FMap->SaveTo(FSession.SourceOptions(), dest);
    return {};
}

// --- TSelectDestDBSchemaDlg ---

TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg(TConvertSession& session)
    : TWizardStep(session, "SelectDestDBSchemaDlg") {
    auto* lay = new QVBoxLayout(this);
    FGrid = new QTableWidget(0, 1);
    FGrid->setObjectName("grdTableList");
    FGrid->setHorizontalHeaderLabels({"Table"});
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(FGrid);
    auto* group = new QGroupBox("Import Type");
    group->setObjectName("rgConvertType");
    auto* gl = new QHBoxLayout(group);
    FReplace = new QRadioButton("Replace");
    FAppend = new QRadioButton("Append");
    FReplace->setChecked(true);
    gl->addWidget(FReplace);
    gl->addWidget(FAppend);
    gl->addStretch();
    lay->addWidget(group);
}

void TSelectDestDBSchemaDlg::LoadFromSession() {
    auto& contain = dynamic_cast<TSchemaContainOptions&>(
        dynamic_cast<TNItemDestSetOptions&>(FSession.DestSet()).Contain());
    (contain.BatchOptions().LoadType == "Append" ? FAppend : FReplace)->setChecked(true);
}

void TSelectDestDBSchemaDlg::Entered() {
    auto tables = DestTables();
    FGrid->setRowCount(static_cast<int>(tables.size()));
    for (size_t r = 0; r < tables.size(); ++r)
        FGrid->setItem(static_cast<int>(r), 0, new QTableWidgetItem(QString::fromStdString(tables[r])));
}

QString TSelectDestDBSchemaDlg::SaveAndValidate() {
    auto& contain = dynamic_cast<TSchemaContainOptions&>(
        dynamic_cast<TNItemDestSetOptions&>(FSession.DestSet()).Contain());
    contain.BatchOptions().LoadType = FAppend->isChecked() ? "Append" : "Replace";
    contain.Refresh();
    return {};
}

// --- TSummaryDlg ---

TSummaryDlg::TSummaryDlg(TConvertSession& session) : TWizardStep(session, "SummaryDlg") {
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel("Summary"));
    FMemo = new QPlainTextEdit;
    FMemo->setObjectName("memSummary");
    FMemo->setReadOnly(true);
    lay->addWidget(FMemo);
    auto* form = new QFormLayout;
    auto* rows = new QHBoxLayout;
    FRowsType = new QComboBox;
    FRowsType->setObjectName("cbbConvertRows");
    FRowsType->addItems({"All", "Part"});
    FRows = new QSpinBox;
    FRows->setObjectName("edtConvertRows");
    FRows->setRange(0, 2000000000);
    FSkipLabel = new QLabel("Skip Rows");
    FSkipLabel->setObjectName("lblSkipRows");
    FSkip = new QSpinBox;
    FSkip->setObjectName("edtSkipRows");
    FSkip->setRange(0, 2000000000);
    rows->addWidget(FRowsType);
    rows->addWidget(FRows);
    rows->addWidget(FSkipLabel);
    rows->addWidget(FSkip);
    rows->addStretch();
    form->addRow("Convert Rows ", rows);
    FErrors = new QSpinBox;
    FErrors->setObjectName("edtErrorsToAllow");
    FErrors->setRange(0, 2000000000);
    form->addRow("Errors to allow", FErrors);
    auto* logRow = new QHBoxLayout;
    FLogFile = new QLineEdit;
    FLogFile->setObjectName("edtLogFile");
    FLogFile->setReadOnly(true);
    auto* browse = new QToolButton;
    browse->setText("...");
    logRow->addWidget(FLogFile);
    logRow->addWidget(browse);
    form->addRow("Log File", logRow);
    lay->addLayout(form);
    connect(FRowsType, &QComboBox::currentIndexChanged, this, [this] { RowsTypeChanged(); });
    connect(browse, &QToolButton::clicked, this, [this] {
        QString name = QFileDialog::getSaveFileName(this, "Log File", FLogFile->text(), "Log files (*.log)");
        if (!name.isEmpty()) FLogFile->setText(name);
    });
    RowsTypeChanged();
}

void TSummaryDlg::RowsTypeChanged() {
    bool part = FRowsType->currentText() == "Part";
    FRows->setVisible(part);
    FSkipLabel->setVisible(part);
    FSkip->setVisible(part);
}

void TSummaryDlg::LoadFromSession() {
    auto& rows = FSession.RowsSelectOptions();
    FRowsType->setCurrentIndex(rows.IsPart() ? 1 : 0);
    FRows->setValue(static_cast<int>(rows.LoadRows));
    FSkip->setValue(static_cast<int>(rows.SkipRows));
    auto& misc = FSession.MiscOptions();
    FErrors->setValue(static_cast<int>(misc.ErrorsToAllow));
    QString log = QString::fromStdString(misc.LogFile);
    if (log.isEmpty())
        log = QString::fromStdString(GetAppDataFolder("Velmora")) +
              QDate::currentDate().toString("yyyyMMdd") + ".log";
    FLogFile->setText(log);
}

void TSummaryDlg::Entered() {
    FMemo->setPlainText(QString::fromStdString(FSession.GetDescription()).replace("\r\n", "\n"));
}

QString TSummaryDlg::SaveAndValidate() {
    auto& rows = FSession.RowsSelectOptions();
    rows.LoadRowsType = FRowsType->currentText().toStdString();
    rows.LoadRows = FRows->value();
    rows.SkipRows = FSkip->value();
    auto& misc = FSession.MiscOptions();
    misc.ErrorsToAllow = FErrors->value();
    misc.LogFile = FLogFile->text().toStdString();
    return {};
}

} // namespace velmora
