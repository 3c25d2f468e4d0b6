// The conversion wizards driven as a user drives them: one Qt application,
// nwind.mdb (or another Access fixture) as the source and a fresh Visual
// FoxPro folder as the destination, both connected and published as the
// application's two sides. Message boxes are answered through the wizard's
// hooks and recorded.
#pragma once
#include "app/AppGlobals.h"
#include "app/DBConvertObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "app/DBToDBSessionObjectFactory.h"
#include "support/TestEnv.h"
#include "ui/ConvertWizard.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
class TConvertMiscView;
class TFieldMapView;
class TNToNItemMapController;
} // namespace velmora

namespace velmora::test {

// The areas of a wizard as a test reaches them: the column map of the
// destination page, the table map, the log-file area of the summary.
TFieldMapView& FieldMapOf(TConvertWizard& w);
TNToNItemMapController& ItemMapOf(TConvertWizard& w);
TConvertMiscView& MiscOf(TConvertWizard& w);
// Ticks exactly the named tables on a set's first page, as clicks would.
void SelectTables(TConvertWizard& w, const std::vector<std::string>& names);

struct TWizardTest : testing::Test {
    std::unique_ptr<TDBToDBSessionObjectFactory> Factory = TDBToDBSessionObjectFactory::Make();
    std::unique_ptr<TDBObjectFactory> Source, Dest;
    TDBConvertObjectFactory SourceConvert, DestConvert;
    std::string Dir = MakeTempDir("velmora-wizard");
    std::string Folder = Dir + "/dbf";
    QStringList Warnings;
    QStringList Informed; // the wizards' information boxes

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    // Connects the source to an Access fixture (path below the fixtures folder).
    void OpenSource(const std::string& relative);
    // A wizard whose message boxes are recorded in Warnings.
    std::unique_ptr<TConvertWizard> NewWizard(const std::string& kind);
    // Runs an SQL statement on the DBF folder.
    void Dbf(const std::string& sql);
    // First column of each row of an SQL query on the DBF folder, trimmed.
    std::vector<std::string> Column(const std::string& sql);
    // The number of rows python3 dbfread reads from a DBF file of the folder.
    int DbfreadCount(const std::string& file);
};

} // namespace velmora::test
