#include "ui/areas/ItemMapController.h"

#include "app/core/DBNames.h"
#include "ui/ItemMapDlg.h"
#include "ui/UIPackages.h"

#include "app/AppGlobals.h"
#include "app/DBObjectFactory.h"
#include "app/core/StringList.h"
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
#include "ui/ViewDataForm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <map>

namespace velmora {

namespace {

const QString ToBeCreated = TNToNItemMapOptions::ToBeCreated;

TDBDictionary* Dictionary(TDBObjectFactory* f) {
    return f ? f->DictionaryAs<TDBDictionary>() : nullptr;
}

std::vector<std::string> FieldNamesOf(const TTableDestOptions& dest) {
    std::vector<std::string> fields;
    for (size_t i = 0; i < dest.TableStruct().FieldNames.Count(); ++i)
        fields.push_back(dest.TableStruct().FieldNames[i]);
    return fields;
}

// A "..." button inside a grid cell, beside an optional text.
QToolButton* CellButton(QTableWidget* grid, int row, int col, const QString& text, const QString& name) {
    auto* cell = new QWidget;
    cell->setAutoFillBackground(true); // covers the item's own text
    auto* lay = new QHBoxLayout(cell);
    lay->setContentsMargins(4, 0, 0, 0);
    lay->addWidget(new QLabel(text), 1);
    auto* button = new QToolButton;
    button->setText("...");
    button->setObjectName(name);
    lay->addWidget(button);
    grid->setCellWidget(row, col, cell);
    return button;
}

} // namespace

// --- TItemMapView ---

TSchemaChoiceOptions& TItemMapView::Choice() const {
    return dynamic_cast<TSchemaChoiceOptions&>(FSourceSet->Choice());
}

TDestSetContainOptions& TItemMapView::Contain() const {
    return FDestSet->Contain();
}

TTableItemMapDestColumnOptions& TItemMapView::DestColumn() const {
    return dynamic_cast<TTableItemMapDestColumnOptions&>(FMap->DestColumn());
}

TItemMapView::TItemMapView(TItemMapUIPackage& ui, TNItemSourceSetOptions& sources,
                           TNItemDestSetOptions& dests, TNToNItemMapOptions& map)
    : TDataConvertView(ui.Form()), FGrid(ui.grdTables), FSourceSet(&sources), FDestSet(&dests), FMap(&map) {
    FGrid->setColumnHidden(ColInclude, true);
    FGrid->setColumnHidden(ColResult, true);
    FGrid->setColumnHidden(ColRows, true);
    FGrid->setColumnWidth(ColSource, 220);
    FGrid->setColumnWidth(ColDest, 200);
    FGrid->setColumnWidth(ColFields, 60);
}

QStringList TItemMapView::DestChoices() const {
    QStringList out;
    if (TDBDictionary* d = Dictionary(AppGlobals().DestDBObjectFactory))
        for (const std::string& t : d->GetTables(""))
            out << QString::fromStdString(t);
    out << ToBeCreated;
    return out;
}

QString TItemMapView::Match(const QString& source, const QStringList& choices) const {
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

QString TItemMapView::DestOf(int row) const {
    auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(row, ColDest));
    return box ? box->currentText() : QString();
}

void TItemMapView::SetDestOf(int row, const QString& dest) {
    auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(row, ColDest));
    if (!box) return;
    if (box->findText(dest) < 0) box->insertItem(box->count() - 1, dest);
    box->setCurrentIndex(box->findText(dest));
}

void TItemMapView::SetRows(const std::vector<std::string>& sources) {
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
        QObject::connect(CellButton(FGrid, r, ColSource, name, QString("btnSourceRows%1").arg(r)),
                         &QToolButton::clicked, FGrid,
                         [this, r] { Guarded([this, r] { ShowSourceRows(r); }); });
        auto* box = new QComboBox;
        box->addItems(choices);
        FGrid->setCellWidget(r, ColDest, box);
        auto it = kept.find(name);
        SetDestOf(r, it != kept.end() && choices.contains(it->second) ? it->second : Match(name, choices));
        // A map made for another table no longer fits.
        QObject::connect(box, &QComboBox::activated, FGrid,
                         [this, name] { DestColumn().FieldMaps().SetValue(name.toStdString(), ""); });
        auto* fields = new QPushButton("...");
        fields->setObjectName(QString("btnFields%1").arg(r));
        QObject::connect(fields, &QPushButton::clicked, FGrid,
                         [this, r] { Guarded([this, r] { OpenFieldMap(r); }); });
        FGrid->setCellWidget(r, ColFields, fields);
        FGrid->setItem(r, ColResult, new QTableWidgetItem);
        FGrid->setItem(r, ColRows, new QTableWidgetItem);
    }
    FGrid->setColumnHidden(ColResult, true);
    FGrid->setColumnHidden(ColRows, true);
}

void TItemMapView::Load() {
    auto& map = *FMap;
    std::vector<std::string> sources;
    for (const TItemMapItem& row : map.Rows())
        if (Choice().IndexOfSelected(row.SourceName) >= 0) sources.push_back(row.SourceName);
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

std::vector<std::string> TItemMapView::Sources() const {
    std::vector<std::string> shown;
    for (int r = 0; r < FGrid->rowCount(); ++r)
        shown.push_back(FGrid->item(r, ColSource)->text().toStdString());
    return shown;
}

void TItemMapView::SourceChanged() {
    const auto& selected = Choice().SelectedItems();
    if (Sources() != selected) SetRows(selected);
}

void TItemMapView::DestChanged() {
    SetRows(Sources()); // the destination's tables offered again, choices kept
}

void TItemMapView::SaveRows() {
    TItemMapRows rows;
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        if (DestOf(r).isEmpty()) return; // Next reports it
        rows.push_back({true, FGrid->item(r, ColSource)->text().toStdString(), DestOf(r).toStdString()});
    }
    FMap->Rows() = rows;
}

QString TItemMapView::ValidateInput() {
    if (FGrid->rowCount() == 0) return "please select tables";
    for (int r = 0; r < FGrid->rowCount(); ++r)
        if (DestOf(r).isEmpty()) {
            FGrid->setCurrentCell(r, ColDest);
            return QString("please config dest table #%1").arg(r + 1);
        }
    for (int r = 0; r < FGrid->rowCount(); ++r)
        if (QString m = FieldsCheck(r); !m.isEmpty()) {
            FGrid->setCurrentCell(r, ColFields);
            return m;
        }
    return {};
}

QString TItemMapView::FieldsCheck(int row) {
    if (DestOf(row) == ToBeCreated) return {}; // its map is made with the table
    QString source = FGrid->item(row, ColSource)->text();
    QString prefix = QString("please config table #%1 %2").arg(row + 1).arg(source);
    auto& maps = DestColumn().FieldMaps();
    if (!maps.HasName(source.toStdString())) {
        try {
            BuildDefaultMap(row);
        } catch (const std::exception&) {
            // Left without a map: the message below asks for one.
        }
    }
    if (!maps.HasName(source.toStdString())) return prefix + " fields";
    QStringList entries = QString::fromStdString(maps.Values(source.toStdString())).split('|');
    for (int k = 0; k < entries.size(); ++k) {
        QStringList parts = entries[k].split(';');
        bool include = TextToBool(parts.value(0).trimmed().toStdString());
        if (include && (parts.value(1).isEmpty() || parts.value(2).isEmpty()))
            return prefix + QString(" field #%1 %2").arg(k + 1).arg(parts.value(1));
    }
    return {};
}

void TItemMapView::ConfigRow(int row) {
    std::string source = FGrid->item(row, ColSource)->text().toStdString();
    auto& choice = Choice();
    choice.ConfigSourceOptions(FSourceSet->SourceOptions(), choice.IndexOfSelected(source));
    FSourceSet->SourceOptions().ClearSelection();
    TDestOptions& dest = FDestSet->DestOptions();
    Contain().ConfigDestOptions(dest, DestOf(row).toStdString());
    dest.ClearFields();
    dest.Refresh();
}

bool TItemMapView::BuildDefaultMap(int row) {
    // Column names only ("where 1=0"): no rows are read for a default map.
    TDBDictionary* dictionary = Dictionary(AppGlobals().SourceDBObjectFactory);
    if (!dictionary) return false;
    std::string source = FGrid->item(row, ColSource)->text().toStdString();
    ConfigRow(row);
    TSourceOptions& src = FSourceSet->SourceOptions();
    auto& dest = dynamic_cast<TTableDestOptions&>(FDestSet->DestOptions());
    std::vector<std::string> columns = dictionary->GetFieldNames("", source);
    if (columns.empty()) return false;
    src.SetOrigin(columns);
    QTableWidget grid;
    TFieldMapView view(&grid);
    view.SetColumns(columns, FieldNamesOf(dest));
    view.SaveTo(src, dest);
    TFieldsMapStringTranslator translator;
    translator.SetOptions(&src, &dest);
    DestColumn().FieldMaps().SetValue(source, translator.Format());
    return true;
}

bool TItemMapView::OpenFieldMap(int row) {
    QString dest = DestOf(row);
    if (dest == ToBeCreated) {
        ShowWarning("You need choice a destination item before config fields.");
        return false;
    }
    std::string source = FGrid->item(row, ColSource)->text().toStdString();
    ConfigRow(row);
    TSourceOptions& src = FSourceSet->SourceOptions();
    src.Refresh(); // the columns and a few rows for the date formats
    auto& table = dynamic_cast<TTableDestOptions&>(FDestSet->DestOptions());

    TFieldsMapper mapper(Form(), src, table);
    mapper.Dialog().Warn = [this](const QString& m) { ShowWarning(m); };
    auto& maps = DestColumn().FieldMaps();
    std::string map = maps.Values(source);
    if (OnMapFieldsShown) mapper.OnShown = OnMapFieldsShown;
    if (!mapper.Execute(map)) return false;
    maps.SetValue(source, map);
    return true;
}

// --- TFieldsMapper ---

TFieldsMapper::TFieldsMapper(QWidget* parent, TSourceOptions& source, TTableDestOptions& dest)
    : FSource(source), FDest(dest), FDialog(std::make_unique<TMapFieldsDlg>(parent)) {
    FFields.SetOptions(&dest);
    FFields.SetSourceOptions(&source);
    FFields.InitUI(&FDialog->Package());
    FDialog->SetFieldMap(&FFields.MapView());
}

TFieldsMapper::~TFieldsMapper() = default;

bool TFieldsMapper::Execute(std::string& map) {
    FFields.DestChanged(); // rows for the columns, matched to the fields
    TFieldsMapStringTranslator translator;
    translator.SetOptions(&FSource, &FDest);
    if (!map.empty()) {
        translator.Parse(map);
        FFields.LoadSessionOptions();
    }
    if (OnShown) OnShown(*FDialog);
    if (FDialog->exec() != QDialog::Accepted) return false;
    FFields.SaveSessionOptions();
    map = translator.Format();
    return true;
}

void TItemMapView::ShowResults(const QTableWidget* results) {
    auto& map = *FMap;
    for (int r = 0; r < FGrid->rowCount() && r < static_cast<int>(map.Rows().size()); ++r)
        if (DestOf(r) == ToBeCreated && map.Rows()[r].DestName != TNToNItemMapOptions::ToBeCreated)
            SetDestOf(r, QString::fromStdString(map.Rows()[r].DestName));
    if (!results) return;
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        QString source = FGrid->item(r, ColSource)->text();
        for (int k = 0; k < results->rowCount(); ++k) {
            if (!results->item(k, 0) || results->item(k, 0)->text() != source) continue;
            FGrid->item(r, ColResult)->setText(results->item(k, 1)->text());
            FGrid->item(r, ColResult)->setBackground(results->item(k, 1)->background());
            QString rows = results->item(k, 2)->text();
            FGrid->item(r, ColRows)->setText(rows);
            if (DestOf(r) != ToBeCreated)
                QObject::connect(CellButton(FGrid, r, ColRows, rows, QString("btnDestRows%1").arg(r)),
                                 &QToolButton::clicked, FGrid,
                                 [this, r] { Guarded([this, r] { ShowDestRows(r); }); });
        }
    }
    FGrid->setColumnHidden(ColResult, false);
    FGrid->setColumnHidden(ColRows, false);
}

namespace {

void ShowRows(QWidget* parent, TDBObjectFactory* factory, const std::string& sql,
              const std::function<void(const std::string&, const std::string&)>& hook, const char* side) {
    if (hook) {
        hook(side, sql);
        return;
    }
    // Modal: a window of the main window would sit behind the wizard.
    TViewDataForm viewer(parent);
    viewer.BindFactory(factory);
    viewer.ShowQuery(sql);
}

} // namespace

void TItemMapView::ShowSourceRows(int row) {
    TDBObjectFactory* f = AppGlobals().SourceDBObjectFactory;
    if (!Dictionary(f)) return;
    std::string table = FGrid->item(row, ColSource)->text().toStdString();
    ShowRows(Form(), f, Dictionary(f)->GetSelectAllSql("", table), OnShowRows, "source");
}

void TItemMapView::ShowDestRows(int row) {
    TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
    if (!Dictionary(f) || DestOf(row) == ToBeCreated) return;
    ShowRows(Form(), f, Dictionary(f)->GetSelectAllSql("", DestOf(row).toStdString()), OnShowRows, "dest");
}

// --- controllers ---

void TNToNItemMapController::SetSourceOptions(TDataConvertModel* sourceSet) {
    FSourceSet = TRttiUtil::Cast<TNItemSourceSetOptions>(sourceSet);
}

void TNToNItemMapController::SetDestOptions(TDataConvertModel* destSet) {
    FDestSet = TRttiUtil::Cast<TNItemDestSetOptions>(destSet);
}

void TNToNItemMapController::CreateView() {
    if (!FSourceSet || !FDestSet)
        throw Exception("TNToNItemMapController: source and destination sets not bound");
    SetView(std::make_unique<TItemMapView>(*PackageAs<TItemMapUIPackage>(), *FSourceSet, *FDestSet,
                                           OptionsAs<TNToNItemMapOptions>()));
}

void TNToNItemMapController::LoadSessionOptions() {
    MapView().Load();
}

void TNToNItemMapController::SaveSessionOptions() {
    MapView().SaveRows();
}

void RegisterItemMapControllerClasses() {
    TRttiUtil::RegisterType<TNullItemMapController>(SessionClassName("NullItemMapController"));
    TRttiUtil::RegisterType<TNToNItemMapController>(SessionClassName("NToNItemMapController"));
}

} // namespace velmora
