#pragma once
// The save and load flow the conversion wizards call, without any window:
// the interface implements TSessionSaveLoadView (its controllers, the yes/no
// question, the save dialog and the batch-file dialog) and the agent runs the
// steps in order.
//
//   TConvertSessionSaveLoadAgent agent(session, view);
//   if (!agent.AskAndSave()) return;      // the user wants to stay
//   agent.Load("orders.uld");
//
// The save dialog's name rules live here too (CompleteSessionFileName).
#include <string>

namespace velmora {

class TConvertSession;

// What the save dialog is asked to show, and what it answers.
struct TSessionSaveRequest {
    std::string FileName; // preset, then the chosen name
    std::string Filter;
    std::string DefaultExt;
    std::string Label;          // "Save Session (" + title + ")"
    bool MakeBatchFile = false; // set when "Save & Make Batch File" was used
};

enum class TSaveAnswer { Yes, No, Cancel };

class TSessionSaveLoadView {
public:
    virtual ~TSessionSaveLoadView() = default;
    // Interface values into the options, and back.
    virtual void SaveAllControllers() = 0;
    virtual void LoadAllControllers() = 0;
    // True when every step's values are valid (the view shows the first problem).
    virtual bool ValidateAllControllers() = 0;
    // The question with Yes, No and Cancel.
    virtual TSaveAnswer AskSave(const std::string& question) = 0;
    // False on Cancel.
    virtual bool ShowSaveDialog(TSessionSaveRequest& request) = 0;
    virtual void ShowBatchFileDialog(const std::string& sessionFile) = 0;
    // A save that succeeded, so the user learns where the file went.
    virtual void ShowSaved(const std::string& fileName) { (void)fileName; }
    // A save that failed: "file: cause".
    virtual void ShowError(const std::string& text) = 0;
};

class TConvertSessionSaveLoadAgent {
public:
    TConvertSessionSaveLoadAgent(TConvertSession& session, TSessionSaveLoadView& view)
        : FSession(session), FView(view) {}

    // Before a window closes or another session replaces this one: asks
    // "Save changed session now?" for a changed, non-empty session. True to go
    // on (No, or Yes and saved), false to stay (Cancel, or a save that did not
    // happen: invalid steps, a cancelled dialog, a failed write).
    bool AskAndSave();
    // Validates, copies the interface's values, then SaveAs; true when the
    // session was written.
    bool Save();
    // The save dialog, then the file (written to a temporary file and renamed
    // over the old one); true when written. A failure is shown as
    // "file: cause".
    bool SaveAs();
    // The file into the options, then the options into the interface.
    void Load(const std::string& fileName);

private:
    TConvertSession& FSession;
    TSessionSaveLoadView& FView;
};

// The save dialog's rules for an entered name: trimmed; without a folder,
// blanks become "_" and the file goes into the documents folder's "Velmora"
// subfolder (created); without an extension, "." + defaultExt is added. An
// empty name gives "" and `message` = "Please choose/enter Sessoin file.".
std::string CompleteSessionFileName(const std::string& entered, const std::string& defaultExt,
                                    std::string& message);
// Creates a missing session file holding one empty line. On failure returns
// false with `message` = "Can not create Session file \"<name>\": <error>,
// please select another file.".
bool CreateSessionFile(const std::string& fileName, std::string& message);

} // namespace velmora
