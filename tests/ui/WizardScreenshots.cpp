// The wizard part of the screenshot program: every step of each of the four
// kinds, the run step after a finished run, and the save dialog.
#include "WizardScreenshots.h"

#include "app/AppGlobals.h"
#include "app/DBConvertObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "app/DBToDBSessionObjectFactory.h"
#include "core/ConvertKinds.h"
#include "core/Environment.h"
#include "db/DBLogon.h"
#include "engine/EngineClassInit.h"
#include "session/ConvertSession.h"
#include "session/SessionClassInit.h"
#include "ui/BatchFileDlg.h"
#include "ui/ConvertDlg.h"
#include "ui/ConvertWizard.h"
#include "ui/FieldMapGrid.h"
#include "ui/ItemMapDlg.h"
#include "ui/SessionSaveDlg.h"
#include "ui/UIPackages.h"
#include "ui/WizardSteps.h"
#include "ui/areas/FieldMapController.h"
#include "ui/areas/ItemMapColumns.h"
#include "ui/areas/ItemMapController.h"
#include "ui/areas/ItemMapFieldsColumn.h"
#include "ui/framework/ConvertSessionViewConfiguration.h"
#include <algorithm>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>

namespace velmora {

// Points the application globals at the factories made here, so every wizard below resolves its
// session and convert objects through them.
void ShootWizards(TDBObjectFactory& source, TDBObjectFactory& dest, const TShot& shot) {
    RegisterEngineClasses();
    USessionClassInit();
    // Stored raw in the globals below, so this object must live until they are reset at the end.
    auto factory = TDBToDBSessionObjectFactory::Make();
    TDBConvertObjectFactory sourceConvert, destConvert;
    sourceConvert.SetConnectionSource(&source);
    destConvert.SetConnectionSource(&dest);
    TAppGlobals& g = AppGlobals();
    g.SessionObjectFactory = factory.get();
    g.SourceDBObjectFactory = &source;
    g.DestDBObjectFactory = &dest;
    g.SourceConvertObjectFactory = &sourceConvert;
    g.DestConvertObjectFactory = &destConvert;

    // Each wizard gets a fixed 900x620 size, and its warnings and notices go to stderr, so no
    // message box blocks a shot.
    auto make = [](const char* kind) {
        auto w = std::make_unique<TConvertWizard>(kind);
        w->resize(900, 620);
        w->Warn = [](const QString& text) { std::fprintf(stderr, "wizard: %s\n", qPrintable(text)); };
        w->Inform = w->Warn;
        return w;
    };
    // Shoots the current step, then goes on with Next.
    auto step = [&shot](TConvertWizard& w, const QString& name, bool next = true) {
        shot(&w, name);
        // The result of Next is not checked; if a step refuses, the wizard stays on its page and
        // the next shot shows that page again.
        if (next) w.Next();
    };
    // dynamic_cast on a reference throws std::bad_cast if the wizard's field map controller is not
    // the table kind.
    auto fieldMap = [](TConvertWizard& w) -> TFieldMapView& {
        return dynamic_cast<TTableFieldMapController&>(*w.ViewConfiguration().FieldMapController()).MapView();
    };
    // Checks column 0 on each row whose column 1 text is in names and unchecks every other row, so
    // only the listed tables stay selected.
    auto tick = [](TConvertWizard& w, const std::vector<std::string>& names) {
        QTableWidget* g = w.StepOf<TSelectSourceDBSchemaDlg>()->Grid();
        for (int r = 0; r < g->rowCount(); ++r) {
            bool on =
                std::find(names.begin(), names.end(), g->item(r, 1)->text().toStdString()) != names.end();
            g->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    };
    {
        auto w = make("TableToTable");
        auto* table = w->StepOf<TOpenTableDlg>()->TableBox();
        // findText gives -1 for a missing table, which leaves the box with no selection.
        table->setCurrentIndex(table->findText("Customers"));
        step(*w, "wizard-table-source");
        auto* target = w->StepOf<TSetTableDlg>();
        target->TableBox()->setCurrentText("customers");
        TFieldMapView& map = fieldMap(*w);
        // Clears every row first, then includes only rows 1 and 5, mapped to "name" and "city".
        map.SelectAll(false);
        for (auto [row, field] : {std::pair{1, "name"}, {5, "city"}}) {
            map.SetIncluded(row, true);
            map.SetDestField(row, field);
        }
        step(*w, "wizard-table-target");
        step(*w, "wizard-table-summary");
        step(*w, "wizard-table-convert", false);
        const TConvertKind& kind = *FindConvertKind("TableToTable");
        // Uses the kind's own extension and filter. Line breaks in the session title become two
        // spaces, so the description stays on one line.
        TSessionSaveDlg save(w.get(), kind.Extension, kind.SessionFilter);
        save.SetFileName("my session");
        save.SetDescription("Save Session (" +
                            QString::fromStdString(w->Session().GetTitle()).replace("\r\n", "  ") + ")");
        shot(&save, "session-save");
        save.close();
        TBatchFileCreateDlg batch(w.get(), source.LogonAs<TDBLogon>()->LogonOption(),
                                  dest.LogonAs<TDBLogon>()->LogonOption());
        batch.SetSessionFile(QString::fromStdString(GetMyDocumentsFolder()) + "/Velmora/my_session.uld");
        shot(&batch, "batch-file");
        batch.close();
        w->hide();
    }
    {
        // A destination table that does not exist yet: the page says so.
        auto w = make("TableToTable");
        auto* table = w->StepOf<TOpenTableDlg>()->TableBox();
        table->setCurrentIndex(table->findText("Employees"));
        // Moves to the target page without a shot; Employees has no table in the destination.
        w->Next();
        step(*w, "wizard-table-target-missing", false);
        w->hide();
    }
    {
        auto w = make("QueryToTable");
        w->StepOf<TOpenQueryDlg>()->SetSql(
            "select CompanyName, City\nfrom Customers\nwhere Country = 'Germany'");
        // Fetches the query's fields before the shot, so the source page shows them.
        w->StepOf<TOpenQueryDlg>()->findChild<QPushButton*>("btnGetFields")->click();
        step(*w, "wizard-query-source");
        w->StepOf<TSetTableDlg>()->TableBox()->setCurrentText("customers");
        fieldMap(*w).SetDestField(0, "name");
        step(*w, "wizard-query-target");
        step(*w, "wizard-query-summary", false);
        w->hide();
    }
    {
        // A long query: the run page's progress lines stay one line each.
        auto w = make("QueryToTable");
        std::string query = "select CompanyName, City\nfrom Customers\nwhere Country = 'Germany'";
        for (int i = 0; i < 30; ++i)
            query += "\n  and CompanyName <> 'no customer number " + std::to_string(i) + " of this name'";
        w->StepOf<TOpenQueryDlg>()->SetSql(QString::fromStdString(query));
        w->Next();
        w->StepOf<TSetTableDlg>()->TableBox()->setCurrentText("customers");
        fieldMap(*w).SetDestField(0, "name");
        w->Next();
        // The third Next runs the conversion, so the shot shows the run page after a finished run.
        w->Next();
        step(*w, "wizard-query-convert-long", false);
        w->hide();
    }
    {
        auto w = make("TableSetToTableSet");
        tick(*w, {"Categories", "Products", "Shippers", "Order Details"});
        step(*w, "wizard-set-source");
        step(*w, "wizard-set-target");
        step(*w, "wizard-set-map");
        step(*w, "wizard-set-summary");
        step(*w, "wizard-set-convert", false);
        // Two steps back from the run page reach the table map, now showing the run's results.
        w->Back();
        w->Back();
        step(*w, "wizard-set-map-results", false); // the run's results in the table map
        w->hide();
    }
    {
        // "Map Fields" of a table that exists in the destination.
        auto w = make("TableSetToTableSet");
        tick(*w, {"Customers"});
        w->Next();
        w->Next();
        auto* map = &dynamic_cast<TNToNItemMapController&>(w->ViewConfiguration().ItemMapController());
        // Set before OpenFieldMap so it sees the dialog. With the dialog as context, the zero
        // timer fires once the dialog's events run and is dropped if the dialog is gone. reject
        // then closes the dialog after the shot.
        map->FieldsColumn().OnMapFieldsShown = [&shot](TMapFieldsDlg& dlg) {
            QTimer::singleShot(0, &dlg, [&shot, &dlg] {
                shot(&dlg, "wizard-set-map-fields");
                dlg.reject();
            });
        };
        // Opens the field map only when the table map has at least one row.
        if (map->Grid()->rowCount() > 0) map->FieldsColumn().OpenFieldMap(0);
        w->hide();
    }
    {
        auto w = make("TableSetToTable");
        tick(*w, {"Customers", "Suppliers"});
        step(*w, "wizard-similar-source");
        w->StepOf<TSetTableDlg>()->TableBox()->setCurrentText("customers");
        step(*w, "wizard-similar-target", false);
        w->hide();
    }
    // The globals are cleared because they point at factories that are destroyed when this
    // function returns.
    g.SessionObjectFactory = nullptr;
    g.SourceDBObjectFactory = g.DestDBObjectFactory = nullptr;
    g.SourceConvertObjectFactory = g.DestConvertObjectFactory = nullptr;
}

} // namespace velmora
