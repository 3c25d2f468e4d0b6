#include "ui/ItemMapDlg.h"

#include "app/AppGlobals.h"
#include "app/DBObjectFactory.h"
#include "app/core/StringList.h"
#include "db/DBDictionary.h"
#include "parse/DateFormatMatcher.h"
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
#include "ui_ItemMapDlg.h"
#include "ui_MapFieldsDlg.h"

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

// --- TMapFieldsDlg ---

TMapFieldsDlg::TMapFieldsDlg(QWidget* parent) : QDialog(parent) {
    Ui::MapFieldsDlg ui;
    ui.setupUi(this);
    FUI.InitByForm(this);
    FMap = std::make_unique<TFieldMapView>(FUI.grdFields);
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

TItemMapDlg::TItemMapDlg(TConvertSession& session) : TWizardStep(session, "ItemMapDlg") {
    Ui::ItemMapDlg().setupUi(this);
    FUI.InitByForm(this);
    FGrid = FUI.grdTables;
    FGrid->setColumnHidden(ColInclude, true);
    FGrid->setColumnHidden(ColResult, true);
    FGrid->setColumnHidden(ColRows, true);
    FGrid->setColumnWidth(ColSource, 220);
    FGrid->setColumnWidth(ColDest, 200);
    FGrid->setColumnWidth(ColFields, 60);
}

QStringList TItemMapDlg::DestChoices() const {
    QStringList out;
    if (TDBDictionary* d = Dictionary(AppGlobals().DestDBObjectFactory))
        for (const std::string& t : d->GetTables(""))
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
        connect(CellButton(FGrid, r, ColSource, name, QString("btnSourceRows%1").arg(r)), &QToolButton::clicked,
                this, [this, r] { ShowSourceRows(r); });
        auto* box = new QComboBox;
        box->addItems(choices);
        FGrid->setCellWidget(r, ColDest, box);
        auto it = kept.find(name);
        SetDestOf(r, it != kept.end() && choices.contains(it->second) ? it->second : Match(name, choices));
        // A map made for another table no longer fits.
        connect(box, &QComboBox::activated, this,
                [this, name] { DestColumnOf(FSession).FieldMaps().SetValue(name.toStdString(), ""); });
        auto* fields = new QPushButton("...");
        fields->setObjectName(QString("btnFields%1").arg(r));
        connect(fields, &QPushButton::clicked, this, [this, r] { OpenFieldMap(r); });
        FGrid->setCellWidget(r, ColFields, fields);
        FGrid->setItem(r, ColResult, new QTableWidgetItem);
        FGrid->setItem(r, ColRows, new QTableWidgetItem);
    }
    FGrid->setColumnHidden(ColResult, true);
    FGrid->setColumnHidden(ColRows, true);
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
    for (int r = 0; r < FGrid->rowCount(); ++r)
        if (QString m = FieldsCheck(r); !m.isEmpty()) {
            FGrid->setCurrentCell(r, ColFields);
            return m;
        }
    return {};
}

QString TItemMapDlg::FieldsCheck(int row) {
    if (DestOf(row) == ToBeCreated) return {}; // its map is made with the table
    QString source = FGrid->item(row, ColSource)->text();
    QString prefix = QString("please config table #%1 %2").arg(row + 1).arg(source);
    auto& maps = DestColumnOf(FSession).FieldMaps();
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

void TItemMapDlg::ConfigRow(int row) {
    std::string source = FGrid->item(row, ColSource)->text().toStdString();
    auto& choice = ChoiceOf(FSession);
    choice.ConfigSourceOptions(FSession.SourceOptions(), choice.IndexOfSelected(source));
    FSession.SourceOptions().ClearSelection();
    TDestOptions& dest = FSession.DestOptions();
    ContainOf(FSession).ConfigDestOptions(dest, DestOf(row).toStdString());
    dest.ClearFields();
    dest.Refresh();
}

bool TItemMapDlg::BuildDefaultMap(int row) {
    // Column names only ("where 1=0"): no rows are read for a default map.
    TDBDictionary* dictionary = Dictionary(AppGlobals().SourceDBObjectFactory);
    if (!dictionary) return false;
    std::string source = FGrid->item(row, ColSource)->text().toStdString();
    ConfigRow(row);
    TSourceOptions& src = FSession.SourceOptions();
    auto& dest = dynamic_cast<TTableDestOptions&>(FSession.DestOptions());
    std::vector<std::string> columns = dictionary->GetFieldNames("", source);
    if (columns.empty()) return false;
    src.SetOrigin(columns);
    QTableWidget grid;
    TFieldMapView view(&grid);
    view.SetColumns(columns, FieldNamesOf(dest));
    view.SaveTo(src, dest);
    TFieldsMapStringTranslator translator;
    translator.SetOptions(&src, &dest);
    DestColumnOf(FSession).FieldMaps().SetValue(source, translator.Format());
    return true;
}

bool TItemMapDlg::OpenFieldMap(int row) {
    QString dest = DestOf(row);
    if (dest == ToBeCreated) {
        Warn("You need choice a destination item before config fields.");
        return false;
    }
    std::string source = FGrid->item(row, ColSource)->text().toStdString();
    ConfigRow(row);
    TSourceOptions& src = FSession.SourceOptions();
    src.Refresh(); // the columns and a few rows for the date formats
    auto& table = dynamic_cast<TTableDestOptions&>(FSession.DestOptions());

    TMapFieldsDlg dlg(this);
    dlg.Warn = [this](const QString& m) { Warn(m); };
    TFieldMapView& view = dlg.FieldMap();
    QStringList formats;
    for (const std::string& f : TTableDateFormatMatcher(&table.TableStruct()).GetFormats())
        formats << QString::fromStdString(f);
    view.SetDateFormats(formats);
    view.SuggestDateFormat = [&table, &src](int r, const QString& field) {
        TTableDateFormatMatcher matcher(&table.TableStruct());
        return QString::fromStdString(
            matcher.Suggest(field.toStdString(), static_cast<size_t>(r), src.SampleRows()));
    };
    view.SetColumns(src.OriginColumns(), FieldNamesOf(table));
    TFieldsMapStringTranslator translator;
    translator.SetOptions(&src, &table);
    auto& maps = DestColumnOf(FSession).FieldMaps();
    if (std::string entry = maps.Values(source); !entry.empty()) {
        translator.Parse(entry);
        view.LoadFrom(src, table);
    }
    if (OnMapFieldsShown) OnMapFieldsShown(dlg);
    if (dlg.exec() != QDialog::Accepted) return false;
    view.SaveTo(src, table);
    maps.SetValue(source, translator.Format());
    return true;
}

void TItemMapDlg::ShowResults(const QTableWidget* results) {
    auto& map = dynamic_cast<TNToNItemMapOptions&>(FSession.ItemMap());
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
                connect(CellButton(FGrid, r, ColRows, rows, QString("btnDestRows%1").arg(r)),
                        &QToolButton::clicked, this, [this, r] { ShowDestRows(r); });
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

void TItemMapDlg::ShowSourceRows(int row) {
    TDBObjectFactory* f = AppGlobals().SourceDBObjectFactory;
    if (!Dictionary(f)) return;
    std::string table = FGrid->item(row, ColSource)->text().toStdString();
    ShowRows(this, f, Dictionary(f)->GetSelectAllSql("", table), OnShowRows, "source");
}

void TItemMapDlg::ShowDestRows(int row) {
    TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
    if (!Dictionary(f) || DestOf(row) == ToBeCreated) return;
    ShowRows(this, f, Dictionary(f)->GetSelectAllSql("", DestOf(row).toStdString()), OnShowRows, "dest");
}

} // namespace velmora
