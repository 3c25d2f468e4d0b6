#pragma once
// TConvertSession: one conversion as an ordered list of option objects, in
// the order their keys are written to a new session file:
//   1. the conversion kind (TConvertTypeOptions)
//   2. the source set, 3. the destination set, 4. the item map (by kind)
//   5. TConvertRowsSelectOptions, 6. TConvertMiscOptions
// plus the convert item the engine drives.
//
//   auto s = SessionFactory().LoadSession<TConvertSession>("orders.uld");
//   for (int i = 0; i < s->GetItemCount(); ++i) {
//       s->ConfigOne(i);               // the convert item now holds item i's options
//       convert(s->ConvertItem());   // the engine's executor does this
//       s->AfterConvertOne(i);
//   }
#include "engine/SessionExecutor.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/ConvertTypeOptions.h"
#include "session/DestSetOptions.h"
#include "session/ItemMapOptions.h"
#include "session/SessionConvertItem.h"
#include "session/SourceSetOptions.h"
#include "session/TaskSession.h"

#include <memory>
#include <vector>

namespace velmora {

class TConvertSession : public TTaskSession, public TExecutableSession {
public:
    // The kind comes as the arguments' "ConvertType", "SourceType", ...; the
    // file setting as their Setting; a "FileName" value loads that file.
    explicit TConvertSession(const TClassArgs& args);
    explicit TConvertSession(const TConvertTypeOptions& kind, const TSessionFileSetting* setting = nullptr);
    ~TConvertSession() override;

    // The source set's check: a table, a query or a list of tables is chosen.
    void RequireSource() override { FSourceSet->RequireSource(); }
    // Delegated to the item map.
    int GetItemCount() override;
    // Item i's options configured, every option described in the log, and
    // the convert item given the current options.
    void ConfigOne(int i) override;
    void AfterConvertOne(int i) override;
    // The current source item ("Data" for a query) and destination table.
    std::string GetSourceName() override;
    std::string GetDestName() override;
    // From the item map.
    void GetItemTables(int i, std::string& source, std::string& dest) override;
    // How the current source names itself in outputs.
    std::string GetItemDisplayName() override;
    // "tables" for table sets, "files" otherwise.
    std::string GetSetItemWord() override;
    TConvertItem& ConvertItem() override { return *FConvertItem; }
    // "From : " + source set + CR LF + "To : " + destination set.
    std::string GetDescription() const override;
    // Same number of options, each pair SameAs.
    bool SameAs(const TConvertSession& other) const;
    // No file name, and no destination or no item.
    bool IsEmpty() const;
    // A new empty session of this kind with this kind's file setting.
    std::unique_ptr<TConvertSession> NewSameKind() const;
    // The option keys into another file (the recent dump); the session keeps its name.
    void SaveTo(const std::string& fileName) { SaveOptionsOnly(fileName); }
    // Before a graphical run: the options into "recent." + extension in the
    // data folder, whose text then goes to the debug log. Never raises.
    void DumpRecent() override;

    TConvertTypeOptions& ConvertTypeOptions() { return *FConvertTypeOptions; }
    const TConvertTypeOptions& ConvertTypeOptions() const { return *FConvertTypeOptions; }
    TSourceSetOptions& SourceSet() { return *FSourceSet; }
    TDestSetOptions& DestSet() { return *FDestSet; }
    TItemMapOptions& ItemMap() { return *FItemMap; }
    TConvertRowsSelectOptions& RowsSelectOptions() { return *FRowsSelectOptions; }
    TConvertMiscOptions& MiscOptions() { return *FMiscOptions; }
    TSourceOptions& SourceOptions() { return FSourceSet->SourceOptions(); }
    TDestOptions& DestOptions() { return FDestSet->DestOptions(); }
    const std::vector<TDataConvertModel*>& Options() const { return FOptions; }
    TSessionConvertItem& SessionConvertItem() { return *FConvertItem; }
    const TSessionFileSetting* FileSetting() const { return FSetting; }

protected:
    void SaveOptions(const std::string& fileName) override;
    void LoadOptions(const std::string& fileName, bool refresh) override;
    bool SameAsFile(const std::string& fileName) const override;

private:
    void Build(const TSessionFileSetting* setting);

    std::unique_ptr<TConvertTypeOptions> FConvertTypeOptions;
    std::unique_ptr<TSourceSetOptions> FSourceSet;
    std::unique_ptr<TDestSetOptions> FDestSet;
    std::unique_ptr<TItemMapOptions> FItemMap;
    std::unique_ptr<TConvertRowsSelectOptions> FRowsSelectOptions;
    std::unique_ptr<TConvertMiscOptions> FMiscOptions;
    std::vector<TDataConvertModel*> FOptions; // the six above, in order
    std::unique_ptr<TSessionConvertItem> FConvertItem;
    const TSessionFileSetting* FSetting = nullptr; // not owned
};

} // namespace velmora
