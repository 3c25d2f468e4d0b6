#pragma once
// TTaskSession: what every session has besides its options: a file name, the
// section its keys live in, the kind's file-dialog filter and extension, and a
// recent-file list in the settings store.
//
//   session->ApplyFileSetting(setting);  // the kind's recent list (TRecentList::OfKind), section "Load"
//   session->SaveToFile("/x/a.uld");     // a.uld.bak keeps the old content
//   session->LoadFromFile("/x/a.uld");
//   session->IsModified();
#include "app/SessionFileSetting.h"
#include "session/RecentList.h"

#include <memory>
#include <string>

namespace velmora {

class TTaskSession : public TObject {
public:
    TTaskSession();
    ~TTaskSession() override;

    void ApplyFileSetting(const TSessionFileSetting& setting);

    // Remembers the name, keeps the old file as name + ".bak", adds the name
    // to the recent list, then writes every option key.
    void SaveToFile(const std::string& fileName);
    // Remembers the name, reads every option (a bad value raises and leaves
    // the file alone), then adds the name to the recent list.
    void LoadFromFile(const std::string& fileName);
    // Writes the option keys only: no backup, no recent list, no new name.
    void SaveOptionsOnly(const std::string& fileName) { SaveOptions(fileName); }
    // True without a file name, or when the file holds other settings than
    // this session (a file that cannot be read counts as changed).
    bool IsModified() const;
    // The file name, or the description when there is none.
    std::string GetTitle() const;

    const std::string& FileName() const { return FFileName; }
    const std::string& Filter() const { return FFilter; }
    const std::string& DefaultExt() const { return FDefaultExt; }
    // The section the keys live in; "Convert" when none is set.
    std::string Section() const { return FSection.empty() ? std::string("Convert") : FSection; }
    TRecentList& RecentList() { return *FRecentList; }

    virtual std::string GetDescription() const = 0;

protected:
    virtual void SaveOptions(const std::string& fileName) = 0;
    // Reads the keys; `refresh` also recomputes what follows from them.
    virtual void LoadOptions(const std::string& fileName, bool refresh) = 0;
    // True when the file holds exactly this session's settings.
    virtual bool SameAsFile(const std::string& fileName) const = 0;

    std::string FFileName;
    std::string FFilter;
    std::string FDefaultExt;
    std::string FSection;

private:
    std::unique_ptr<TRecentList> FRecentList;
};

} // namespace velmora
