// The save and load flow of the wizards, with a scripted interface.
#include "session/SessionSaveLoad.h"
#include "core/Environment.h"
#include "session/ConvertSession.h"
#include "session/SessionTestSupport.h"
#include "session/TableDestOptions.h"

#include <filesystem>

using namespace velmora;

namespace {

// Answers as scripted and records what it was asked.
struct TScriptedView : TSessionSaveLoadView {
    // Each flag scripts one answer: Valid is what ValidateAllControllers returns, Dialog is what
    // ShowSaveDialog returns, Batch is written into the request's MakeBatchFile, and Fail makes
    // SaveAllControllers throw after recording its call.
    bool Valid = true, Dialog = true, Batch = false, Fail = false;
    TSaveAnswer Answer = TSaveAnswer::Yes;
    std::string ChosenName;
    // Every call is appended here in order, so tests compare either the whole sequence or only its
    // last entry to see where the flow stopped.
    std::vector<std::string> Calls;
    // A copy of the request as the agent passed it in, taken before the scripted name and batch
    // flag overwrite it, so tests can check what the agent preset.
    TSessionSaveRequest LastRequest;

    void SaveAllControllers() override {
        Calls.push_back("save controllers");
        // The call is recorded before the throw, and the cases table expects the agent to then
        // report the exception text through ShowError.
        if (Fail) throw std::runtime_error("broken control");
    }
    void LoadAllControllers() override { Calls.push_back("load controllers"); }
    bool ValidateAllControllers() override {
        Calls.push_back("validate");
        return Valid;
    }
    TSaveAnswer AskSave(const std::string& q) override {
        Calls.push_back("ask: " + q);
        return Answer;
    }
    void ShowError(const std::string& text) override { Calls.push_back("error: " + text); }
    bool ShowSaveDialog(TSessionSaveRequest& r) override {
        LastRequest = r;
        Calls.push_back("dialog");
        r.FileName = ChosenName;
        r.MakeBatchFile = Batch;
        return Dialog;
    }
    void ShowBatchFileDialog(const std::string& f) override { Calls.push_back("batch: " + f); }
};

// Fixture session is a TableToTable conversion with destination table ORDERS, so a saved file
// carries a non-empty name to check after loading.
struct TSaveLoad : test::TSessionTest {
    std::unique_ptr<TConvertSession> Session;
    TScriptedView View;
    void SetUp() override {
        test::TSessionTest::SetUp();
        Session = Factory->NewSession<TConvertSession>(TConvertTypeInfo::FromConvertType("TableToTable"));
        // A dynamic_cast of a reference throws std::bad_cast if the destination options are not
        // TTableDestOptions.
        dynamic_cast<TTableDestOptions&>(Session->DestOptions()).TableOptions().TableName = "ORDERS";
        View.ChosenName = Dir + "/chosen.uld";
    }
};

} // namespace

TEST_F(TSaveLoad, AskAndSave) {
    // A plain file used as a folder, so no path below it can be created; this drives the
    // "unwritable" case.
    std::string notADir = Dir + "/plain";
    test::WriteFileBytes(notADir, "x");
    struct {
        const char* Name;
        TSaveAnswer Answer;
        bool Valid, Fail, Dialog;
        std::string File;
        bool Result; // go on closing
        bool Saved;
        // LastCall is compared as a prefix of the final recorded call, so "error: " matches any
        // error text and "" matches whatever came last.
        std::string LastCall;
    } cases[] = {
        {"no", TSaveAnswer::No, true, false, true, "", true, false, ""},
        {"cancel", TSaveAnswer::Cancel, true, false, true, "", false, false, ""},
        {"yes, a step invalid", TSaveAnswer::Yes, false, false, true, "", false, false, "validate"},
        {"yes, dialog cancelled", TSaveAnswer::Yes, true, false, false, "", false, false, "dialog"},
        {"yes, saved", TSaveAnswer::Yes, true, false, true, "", true, true, "dialog"},
        {"yes, controls fail", TSaveAnswer::Yes, true, true, true, "", false, false, "error: broken control"},
        {"yes, unwritable", TSaveAnswer::Yes, true, false, true, notADir + "/s.uld", false, false, "error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removing the chosen file first lets the exists check see only what this case wrote.
        std::filesystem::remove(View.ChosenName);
        // Each case gets a fresh, changed session, since the check after the loop shows a session
        // that was already saved is not asked again.
        auto s = Factory->NewSession<TConvertSession>(TConvertTypeInfo::FromConvertType("TableToTable"));
        dynamic_cast<TTableDestOptions&>(s->DestOptions()).TableOptions().TableName = "ORDERS";
        View.Answer = c.Answer;
        View.Valid = c.Valid;
        View.Fail = c.Fail;
        View.Dialog = c.Dialog;
        // Kept and restored at the end of the loop, because the unwritable case replaces the
        // chosen name with a path under the plain file.
        std::string chosen = View.ChosenName;
        if (!c.File.empty()) View.ChosenName = c.File;
        View.Calls.clear();
        TConvertSessionSaveLoadAgent agent(*s, View);
        EXPECT_EQ(agent.AskAndSave(), c.Result);
        EXPECT_EQ(std::filesystem::exists(View.ChosenName), c.Saved);
        EXPECT_EQ(View.Calls.back().substr(0, c.LastCall.size()), c.LastCall);
        if (!c.File.empty()) {
            // rfind at position 0 only matches at the start, so the error must begin with the file
            // path followed by ": ".
            EXPECT_EQ(View.Calls.back().rfind("error: " + c.File + ": ", 0), 0u) << View.Calls.back();
        }
        View.ChosenName = chosen;
    }
    // Not asked for an unchanged session.
    View.Fail = false;
    View.Dialog = true;
    TConvertSessionSaveLoadAgent agent(*Session, View);
    // After a successful save the session counts as unchanged, so AskAndSave asks nothing, only
    // stores the controllers, and returns true.
    ASSERT_TRUE(agent.Save());
    View.Calls.clear();
    EXPECT_TRUE(agent.AskAndSave());
    EXPECT_EQ(View.Calls, std::vector<std::string>{"save controllers"});
}

TEST_F(TSaveLoad, SaveAsPresetsTheDialogAndMakesTheBatchFile) {
    TConvertSessionSaveLoadAgent agent(*Session, View);
    View.Valid = false;
    // With a step invalid, Save stops after validation, before any dialog is shown.
    EXPECT_FALSE(agent.Save());
    EXPECT_EQ(View.Calls, std::vector<std::string>{"validate"});
    View.Valid = true;
    View.Batch = true;
    EXPECT_TRUE(agent.Save());
    // Filter, extension and label are preset from the session; the label holds source and
    // destination names, and only the destination table is set here.
    EXPECT_EQ(View.LastRequest.Filter, "Import From Table Session(*.uld)|*.uld");
    EXPECT_EQ(View.LastRequest.DefaultExt, "uld");
    EXPECT_EQ(View.LastRequest.Label, "Save Session (From : DB: , Table:   To : DB: , Table: ORDERS)");
    // MakeBatchFile set by the dialog makes the agent offer a batch file for the name just saved.
    EXPECT_EQ(View.Calls.back(), "batch: " + View.ChosenName);
    View.Dialog = false; // Cancel: nothing written, whatever is on disk
    EXPECT_FALSE(agent.SaveAs());
    // SaveAs presets the dialog with the file name of the previous save.
    EXPECT_EQ(View.LastRequest.FileName, View.ChosenName);

    auto other = Factory->NewSession<TConvertSession>(TConvertTypeInfo::FromConvertType("TableToTable"));
    TConvertSessionSaveLoadAgent loader(*other, View);
    // A second, fresh session reads the file written above and then refreshes its controllers,
    // which is how ORDERS reaches `other`.
    loader.Load(View.ChosenName);
    EXPECT_EQ(View.Calls.back(), "load controllers");
    EXPECT_EQ(other->GetDestName(), "ORDERS");
}

TEST_F(TSaveLoad, SaveDialogNameRules) {
    std::string message;
    std::string docs = GetMyDocumentsFolder() + "/Velmora";
    // A bare name is trimmed, inner blanks become underscores, and the extension is added; the
    // name is placed in a Velmora folder under the documents folder, which gets created.
    EXPECT_EQ(CompleteSessionFileName("  my session ", "uld", message), docs + "/my_session.uld");
    EXPECT_TRUE(std::filesystem::is_directory(docs));
    // A name with a folder and the requested extension comes back unchanged, blanks included.
    EXPECT_EQ(CompleteSessionFileName(Dir + "/a b.ulq", "ulq", message), Dir + "/a b.ulq");
    EXPECT_EQ(CompleteSessionFileName(Dir + "/x", "uls", message), Dir + "/x.uls");
    // A name of blanks only gives an empty result and sets message.
    EXPECT_EQ(CompleteSessionFileName(" ", "uls", message), "");
    EXPECT_EQ(message, "Please choose/enter Sessoin file.");

    EXPECT_TRUE(CreateSessionFile(Dir + "/new.uld", message));
    // A new session file holds only one CRLF line break.
    EXPECT_EQ(test::ReadFileBytes(Dir + "/new.uld"), "\r\n");
    // When the file can't be created, the message carries the system error text.
    EXPECT_FALSE(CreateSessionFile(Dir + "/no/such/dir/x.uld", message));
    EXPECT_EQ(message, "Can not create Session file \"" + Dir +
                           "/no/such/dir/x.uld\": No such file or directory, please select another file.");
}
