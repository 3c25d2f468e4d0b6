#include "ui/ItemMapDlg.h"

#include "app/AppGlobals.h"
#include "app/DBObjectFactory.h"
#include "db/DBDictionary.h"
#include "session/ConvertSession.h"
#include "session/DestSetContainOptions.h"
#include "session/DestSetOptions.h"
#include "session/FieldsMapStringTranslator.h"
#include "session/ItemMapColumnOptions.h"
#include "session/SourceSetChoiceOptions.h"
#include "session/SourceSetOptions.h"
#include "session/TableDestOptions.h"
#include "ui/FieldMapGrid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString ToBeCreated = TNToNItemMapOptions::ToBeCreated;

TSchemaChoiceOptions& ChoiceOf(TConvertSession& s) {
    return dynamic_cast<TSchemaChoiceOptions&>(dynamic_cast<TNItemSourceSetOptions&>(s.SourceSet()).Choice());
}

TDestSetContainOptions& ContainOf(TConvertSession& s) {
    return dynamic_cast<TNItemDestSetOptions&>(s.DestSet()).Contain();
}

TTableItemMapDestColumnOptions& DestColumnOf(TConvertSession& s) {
    return dynamic_cast<TTableItemMapDestColumnOptions&>(
        dynamic_cast<TNToNItemMapOptions&>(s.ItemMap()).DestColumn());
}

} // namespace

// --- TMapFieldsDlg ---

TMapFieldsDlg::TMapFieldsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("MapFieldsDlg");
    setWindowTitle("Map Fields");
    resize(640, 420);
    auto* lay = new QVBoxLayout(this);
    FGrid = new QTableWidget;
    FGrid->setObjectName("grdFields");
    FMap = std::make_unique<TFieldMapView>(FGrid);
    FGrid->setHorizontalHeaderLabels({"Include", "Source Field", "Destination Field", "Date Format"});
    lay->addWidget(FGrid);
    auto* row = new QHBoxLayout;
    auto* all = new QPushButton("Select All");
    all->setObjectName("btnSelectAll");
    auto* none = new QPushButton("Select None");
    none->setObjectName("btnSelectNone");
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    row->addWidget(buttons);
    lay->addLayout(row);
    connect(all, &QPushButton::clicked, this, [this] { FMap->SelectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { FMap->SelectAll(false); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The same checks as Next on a step, two columns into one field included.
        if (QString m = FMap->Validate(); !m.isEmpty()) {
            QMessageBox::warning(this, "Map Fields", m);
            return;
        }
        accept();
    });
}

TMapFieldsDlg::~TMapFieldsDlg() = default;

// --- TItemMapDlg ---

TItemMapDlg::TItemMapDlg(TConvertSession& session) : TWizardStep(session, "ItemMapDlg") {
    auto* lay = new QVBoxLayout(this);
    FGrid = new QTableWidget(0, 6);
    FGrid->setObjectName("grdTables");
    FGrid->setHorizontalHeaderLabels(
        {"Include", "Source Item", "Destination Item", "Fields", "Result", "Rows"});
    FGrid->verticalHeader()->setVisible(false);
    FGrid->setColumnHidden(ColInclude, true);
    FGrid->setColumnHidden(ColResult, true);
    FGrid->setColumnHidden(ColRows, true);
    FGrid->setColumnWidth(ColSource, 200);
    FGrid->setColumnWidth(ColDest, 200);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(FGrid);
}

QStringList TItemMapDlg::DestChoices() const {
    QStringList out;
    if (TDBObjectFactory* f = AppGlobals().DestDBObjectFactory)
        for (const std::string& t : f->DictionaryAs<TDBDictionary>()->GetTables(""))
            out << QString::fromStdString(t);
    out << ToBeCreated;
    return out;
}

QString TItemMapDlg::Match(const QString& source, const QStringList& choices) const {
    QString name = QFileInfo(source).completeBaseName().isEmpty() ? source : source.section('.', 0, 0);
    for (const QString& c : choices)
        if (c != ToBeCreated && c.compare(name, Qt::CaseInsensitive) == 0) return c;
    // The name the table creator would give it: blanks and punctuation to "_".
    QString cleaned = name;
    for (QChar& ch : cleaned)
        if (!ch.isLetterOrNumber()) ch = '_';
    for (const QString& c : choices)
        if (c != ToBeCreated && c.compare(cleaned, Qt::CaseInsensitive) == 0) return c;
    return ToBeCreated;
}

QString TItemMapDlg::DestOf(int row) const {
    auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(row, ColDest));
    return box ? box->currentText() : QString();
}

void TItemMapDlg::SetDestOf(int row, const QString& dest) {
    auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(row, ColDest));
    if (!box) return;
    if (box->findText(dest) < 0) box->insertItem(box->count() - 1, dest);
    box->setCurrentIndex(box->findText(dest));
}

void TItemMapDlg::SetRows(const std::vector<std::string>& sources) {
    // Rows that stay keep their destination; new rows are matched.
    std::map<QString, QString> kept;
    for (int r = 0; r < FGrid->rowCount(); ++r)
        kept[FGrid->item(r, ColSource)->text()] = DestOf(r);
    QStringList choices = DestChoices();
    FGrid->setRowCount(0);
    FGrid->setRowCount(static_cast<int>(sources.size()));
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        QString name = QString::fromStdString(sources[r]);
        auto* inc = new QTableWidgetItem;
        inc->setCheckState(Qt::Checked);
        FGrid->setItem(r, ColInclude, inc);
        auto* src = new QTableWidgetItem(name);
        src->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        FGrid->setItem(r, ColSource, src);
        auto* box = new QComboBox;
        box->addItems(choices);
        FGrid->setCellWidget(r, ColDest, box);
        auto it = kept.find(name);
        SetDestOf(r, it != kept.end() && choices.contains(it->second) ? it->second : Match(name, choices));
        auto* fields = new QPushButton("...");
        fields->setObjectName(QString("btnFields%1").arg(r));
        connect(fields, &QPushButton::clicked, this, [this, r] { OpenFieldMap(r); });
        FGrid->setCellWidget(r, ColFields, fields);
        FGrid->setItem(r, ColResult, new QTableWidgetItem);
        FGrid->setItem(r, ColRows, new QTableWidgetItem);
    }
}

void TItemMapDlg::LoadFromSession() {
    auto& map = dynamic_cast<TNToNItemMapOptions&>(FSession.ItemMap());
    std::vector<std::string> sources;
    for (const TItemMapItem& row : map.Rows())
        if (ChoiceOf(FSession).IndexOfSelected(row.SourceName) >= 0) sources.push_back(row.SourceName);
    FGrid->setRowCount(0);
    SetRows(sources);
    QStringList choices = DestChoices();
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        for (const TItemMapItem& row : map.Rows()) {
            if (QString::fromStdString(row.SourceName) != FGrid->item(r, ColSource)->text()) continue;
            QString dest = QString::fromStdString(row.DestName);
            if (dest == ToBeCreated) {
                QString made = Match(FGrid->item(r, ColSource)->text(), choices);
                if (made != ToBeCreated &&
                    made.compare(FGrid->item(r, ColSource)->text(), Qt::CaseInsensitive) == 0)
                    dest = made;
            } else if (!choices.contains(dest, Qt::CaseInsensitive)) {
                dest = ToBeCreated;
            }
            SetDestOf(r, dest);
        }
    }
}

void TItemMapDlg::Entered() {
    const auto& selected = ChoiceOf(FSession).SelectedItems();
    std::vector<std::string> shown;
    for (int r = 0; r < FGrid->rowCount(); ++r)
        shown.push_back(FGrid->item(r, ColSource)->text().toStdString());
    if (shown != selected) SetRows(selected);
}

QString TItemMapDlg::SaveAndValidate() {
    auto& map = dynamic_cast<TNToNItemMapOptions&>(FSession.ItemMap());
    if (FGrid->rowCount() == 0) return "please select tables";
    TItemMapRows rows;
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        if (DestOf(r).isEmpty()) {
            FGrid->setCurrentCell(r, ColDest);
            return QString("please config dest table #%1").arg(r + 1);
        }
        rows.push_back({true, FGrid->item(r, ColSource)->text().toStdString(), DestOf(r).toStdString()});
    }
    map.Rows() = rows;
    // Field maps of tables no longer mapped to the same destination are stale.
    return {};
}

bool TItemMapDlg::OpenFieldMap(int row) {
    QString dest = DestOf(row);
    if (dest == ToBeCreated) {
        Warn("You need choice a destination item before config fields.");
        return false;
    }
    std::string source = FGrid->item(row, ColSource)->text().toStdString();
    TSourceOptions& src = FSession.SourceOptions();
    TDestOptions& destOptions = FSession.DestOptions();
    auto& choice = ChoiceOf(FSession);
    choice.ConfigSourceOptions(src, choice.IndexOfSelected(source));
    src.ClearSelection();
    src.Refresh();
    ContainOf(FSession).ConfigDestOptions(destOptions, dest.toStdString());
    destOptions.ClearFields();
    destOptions.Refresh();
    auto& table = dynamic_cast<TTableDestOptions&>(destOptions);
    std::vector<std::string> fields;
    for (size_t i = 0; i < table.TableStruct().FieldNames.Count(); ++i)
        fields.push_back(table.TableStruct().FieldNames[i]);

    TMapFieldsDlg dlg(this);
    dlg.FieldMap().SetColumns(src.OriginColumns(), fields);
    TFieldsMapStringTranslator translator;
    translator.SetOptions(&src, &destOptions);
    auto& maps = DestColumnOf(FSession).FieldMaps();
    if (std::string entry = maps.Values(source); !entry.empty()) {
        translator.Parse(entry);
        dlg.FieldMap().LoadFrom(src, destOptions);
    }
    if (OnMapFieldsShown) OnMapFieldsShown(dlg);
    if (dlg.exec() != QDialog::Accepted) return false;
    dlg.FieldMap().SaveTo(src, destOptions);
    maps.SetValue(source, translator.Format());
    return true;
}

void TItemMapDlg::ShowCreatedTables() {
    auto& map = dynamic_cast<TNToNItemMapOptions&>(FSession.ItemMap());
    for (int r = 0; r < FGrid->rowCount() && r < static_cast<int>(map.Rows().size()); ++r)
        if (DestOf(r) == ToBeCreated && map.Rows()[r].DestName != TNToNItemMapOptions::ToBeCreated)
            SetDestOf(r, QString::fromStdString(map.Rows()[r].DestName));
}

} // namespace velmora
