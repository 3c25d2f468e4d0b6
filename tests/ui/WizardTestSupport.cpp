/*
 * Support code for the wizard UI tests. It registers the classes the tests need and reaches into a
 * wizard's areas through its view configuration. SetUpTestSuite makes one offscreen QApplication
 * per process. SetUp connects an Access source and a Visual FoxPro destination folder and
 * publishes both, with the session factory, in AppGlobals, which TearDown clears. Wizards from
 * NewWizard record their message boxes, and Dbf, Column and DbfreadCount check what was written to
 * the folder.
 */
#include "WizardTestSupport.h"

#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/access/AccessClassInit.h"
#include "db/DBClassInit.h"
#include "dbf/sql/DBFClassInit.h"
#include "engine/EngineClassInit.h"
#include "parse/ParseClassInit.h"
#include "platform/ConsoleCommand.h"
#include "session/SessionClassInit.h"
#include "ui/CreateTableDlg.h"
#include "ui/WizardSteps.h"
#include "ui/areas/FieldMapController.h"
#include "ui/areas/ItemMapController.h"
#include "ui/areas/SummaryControllers.h"
#include "ui/framework/ConvertSessionViewConfiguration.h"

#include <QTableWidget>

#include <QApplication>

#include <filesystem>

extern "C" void VelmoraTestRegisterClasses() {
    velmora::RegisterParseClasses();
    velmora::RegisterAccessProvider();
    velmora::RegisterDBFProvider();
    velmora::UAccessDBClassInit();
    velmora::UDBFDBClassInit();
    velmora::RegisterEngineClasses();
    velmora::USessionClassInit();
    velmora::RegisterUiClasses(); // the create-table dialog
}

namespace velmora::test {

TFieldMapView& FieldMapOf(TConvertWizard& w) {
    // A dynamic_cast to a reference throws std::bad_cast when the controller has another type, so
    // a test on a wizard with different areas fails at once.
    return dynamic_cast<TTableFieldMapController&>(*w.ViewConfiguration().FieldMapController()).MapView();
}

TNToNItemMapController& ItemMapOf(TConvertWizard& w) {
    return dynamic_cast<TNToNItemMapController&>(w.ViewConfiguration().ItemMapController());
}

TConvertMiscView& MiscOf(TConvertWizard& w) {
    return dynamic_cast<TConvertMiscController&>(w.ViewConfiguration().MiscController()).MiscView();
}

void SelectTables(TConvertWizard& w, const std::vector<std::string>& names) {
    // Column 0 holds the check box and column 1 the table name; every row is set, so tables left
    // out are unticked, names are matched exactly, and names with no row are ignored.
    QTableWidget* g = w.StepOf<TSelectSourceDBSchemaDlg>()->Grid();
    for (int r = 0; r < g->rowCount(); ++r) {
        std::string t = g->item(r, 1)->text().toStdString();
        bool on = std::find(names.begin(), names.end(), t) != names.end();
        g->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void TWizardTest::SetUpTestSuite() {
    // Later suites reuse the existing application, since only one QApplication may exist.
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "ui_wizard_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole process
}

void TWizardTest::SetUp() {
    if (FixturesDir().empty()) GTEST_SKIP() << "fixtures folder not found (set VELMORA_FIXTURES)";
    AppGlobals().SessionObjectFactory = Factory.get();
    // A test may call OpenSource again to replace this default source.
    OpenSource("access/real/nwind.mdb");
    // The folder must exist before the destination connection opens it as its database.
    std::filesystem::create_directories(Folder);
    Dest = std::make_unique<TDBObjectFactory>("Dbf");
    Dest->GetConnection()->SetDatabase(Folder);
    Dest->GetConnection()->SpecificOptions().SetValue("DBFFormat", "VisualFoxPro");
    Dest->GetConnection()->Connect();
    DestConvert.SetConnectionSource(Dest.get());
    AppGlobals().DestDBObjectFactory = Dest.get();
    AppGlobals().DestConvertObjectFactory = &DestConvert;
}

void TWizardTest::OpenSource(const std::string& relative) {
    Source = std::make_unique<TDBObjectFactory>("Access");
    Source->GetConnection()->SetDatabase(FixturesDir() + "/" + relative);
    Source->GetConnection()->Connect();
    SourceConvert.SetConnectionSource(Source.get());
    AppGlobals().SourceDBObjectFactory = Source.get();
    AppGlobals().SourceConvertObjectFactory = &SourceConvert;
}

void TWizardTest::TearDown() {
    TAppGlobals& g = AppGlobals();
    // Only the published pointers are cleared; the factories belong to the fixture, and clearing
    // keeps later code from reaching them after the fixture is destroyed.
    g.SourceDBObjectFactory = g.DestDBObjectFactory = nullptr;
    g.SourceConvertObjectFactory = g.DestConvertObjectFactory = nullptr;
    g.SessionObjectFactory = nullptr;
}

std::unique_ptr<TConvertWizard> TWizardTest::NewWizard(const std::string& kind) {
    auto w = std::make_unique<TConvertWizard>(kind);
    // The hooks capture this, so a wizard must not outlive its fixture.
    w->Warn = [this](const QString& text) { Warnings << text; };
    w->Inform = [this](const QString& text) { Informed << text; };
    // Every question is answered with 0 and logged in Warnings with an "ask: " prefix.
    w->Ask = [this](const QString& text) {
        Warnings << "ask: " + text;
        return 0;
    };
    return w;
}

void TWizardTest::Dbf(const std::string& sql) {
    TDacQuery q(Dest->GetConnection());
    q.SetSQL(sql);
    q.Execute();
}

std::vector<std::string> TWizardTest::Column(const std::string& sql) {
    TDacQuery q(Dest->GetConnection());
    q.SetSQL(sql);
    q.Open();
    std::vector<std::string> out;
    for (; !q.Eof(); q.Next())
        out.push_back(Trim(q.Fields(0).AsString()));
    return out;
}

int TWizardTest::DbfreadCount(const std::string& file) {
    // The writer chooses the case of the file name.
    std::string path;
    // If several names differ only in case, the last one listed wins; -1 means no such file.
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        if (SameText(entry.path().filename().string(), file)) path = entry.path().string();
    if (path.empty()) return -1;
    int code = -1;
    std::string out =
        RunShellCommand("/usr/bin/python3 -c \"import dbfread,sys; print(len(list(dbfread.DBF(sys.argv[1], "
                        "char_decode_errors='replace', ignore_missing_memofile=True))))\" '" +
                            path + "'",
                        Folder, &code);
    // A nonzero exit code gives -1; otherwise the count is the number python printed.
    return code == 0 ? std::atoi(out.c_str()) : -1;
}

} // namespace velmora::test
