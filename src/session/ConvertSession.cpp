/*
 * Builds one conversion session out of option objects and runs it item by item. Build asks the
 * session factory for the source set, destination set and item map of the kind, links the map to
 * both sets and fixes the order of FOptions; every save, load, compare and log loop walks that
 * order. Loading keeps the kind the objects were built for. Each item goes through ConfigOne, then
 * conversion of ConvertItem(), then AfterConvertOne. DumpRecent writes the options into a scratch
 * file in the data folder and logs its text.
 */
#include "session/ConvertSession.h"

#include "app/ConvertSessionObjectFactory.h"
#include "core/Environment.h"
#include "core/Log.h"
#include "platform/Exception.h"
#include "platform/TextFile.h"
#include "session/SessionSides.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace velmora {

TConvertSession::TConvertSession(const TClassArgs& args)
    : FConvertTypeOptions(std::make_unique<TConvertTypeOptions>(args)) {
    // A Setting of another type casts to null, and Build then looks the setting up by ConvertType.
    Build(dynamic_cast<const TSessionFileSetting*>(args.Setting));
    std::string file = args.Value("FileName");
    // Loading comes after Build because it writes into the option objects Build made.
    if (!file.empty()) LoadFromFile(file);
}

TConvertSession::TConvertSession(const TConvertTypeOptions& kind, const TSessionFileSetting* setting)
    : FConvertTypeOptions(kind.Copy()) {
    Build(setting);
}

TConvertSession::~TConvertSession() = default;

void TConvertSession::Build(const TSessionFileSetting* setting) {
    TConvertSessionObjectFactory& f = SessionFactory();
    TConvertTypeInfo kind = FConvertTypeOptions->Info();
    FSourceSet = f.NewByKind<TSourceSetOptions>("NewSourceSetOptions", kind);
    FDestSet = f.NewByKind<TDestSetOptions>("NewDestSetOptions", kind);
    FItemMap = f.NewByKind<TItemMapOptions>("NewItemMapOptions", kind);
    // The item map reads both sets when it configures an item, so it is linked before any
    // ConfigOne.
    FItemMap->SetSourceSet(FSourceSet.get());
    FItemMap->SetDestSet(FDestSet.get());
    FRowsSelectOptions = std::make_unique<TConvertRowsSelectOptions>();
    FMiscOptions = std::make_unique<TConvertMiscOptions>();
    // SameAs compares by index, so two sessions compare equal only when their lists have this same
    // order.
    FOptions = {FConvertTypeOptions.get(), FSourceSet.get(),  FDestSet.get(), FItemMap.get(),
                FRowsSelectOptions.get(),  FMiscOptions.get()};
    FConvertItem = std::make_unique<TSessionConvertItem>();
    // Without a given setting, the factory's setting for this ConvertType applies; a kind with no
    // entry leaves FSetting null.
    if (!setting) {
        auto it = f.SessionFileSettings().find(kind.ConvertType);
        if (it != f.SessionFileSettings().end()) setting = &it->second;
    }
    FSetting = setting;
    if (setting) ApplyFileSetting(*setting);
}

void TConvertSession::SaveOptions(const std::string& fileName) {
    for (TDataConvertModel* o : FOptions)
        o->SaveToFile(fileName, Section());
}

void TConvertSession::LoadOptions(const std::string& fileName, bool refresh) {
    // Taken before the loop, since LoadFromFile overwrites the kind's texts.
    TConvertTypeInfo built = FConvertTypeOptions->Info();
    for (TDataConvertModel* o : FOptions)
        o->LoadFromFile(fileName, Section());
    // The kind stays the one the option tree was built for; missing texts are
    // completed from the kind name or, failing that, the file extension.
    TConvertTypeOptions& kind = *FConvertTypeOptions;
    // An untyped file gets its ConvertType from the factory's extension table.
    if (kind.ConvertType.empty())
        kind.ConvertType =
            SessionFactory().GetConvertTypeByExt(std::filesystem::path(fileName).extension().string());
    TConvertTypeInfo split = TConvertTypeInfo::FromConvertType(kind.ConvertType);
    if (kind.SourceType.empty()) kind.SourceType = split.SourceType;
    if (kind.DestType.empty()) kind.DestType = split.DestType;
    // For example, a session built as TableSet to Table that loads a file naming Table to Table
    // logs both kinds and is reset to TableSet to Table.
    if (kind.SourceType != built.SourceType || kind.DestType != built.DestType) {
        TLog::Global().Debug("TConvertSession.LoadFromFile, kind " + kind.DescribeTypes() + " kept as " +
                             built.DescribeTypes());
        kind = TConvertTypeOptions(built);
    }
    if (!refresh) return;
    // What a refresh learns from the databases is for display; a source that
    // cannot be read now fails its item when it is converted.
    for (TDataConvertModel* o : FOptions) {
        // Each refresh is caught separately, so one failing option leaves the others refreshed.
        try {
            o->Refresh();
        } catch (const std::exception& e) {
            TLog::Global().Debug("TConvertSession.LoadFromFile, " + o->ClassName() + ".Refresh: " + e.what());
        }
    }
}

bool TConvertSession::SameAsFile(const std::string& fileName) const {
    // The file is loaded into a separate session of the same kind and setting, without refresh, so
    // the check needs no database.
    std::unique_ptr<TConvertSession> fresh = NewSameKind();
    fresh->LoadOptions(fileName, false);
    return SameAs(*fresh);
}

int TConvertSession::GetItemCount() {
    return FItemMap->ItemCount();
}

void TConvertSession::ConfigOne(int i) {
    FItemMap->ConfigItem(i);
    TLogger& log = TLog::Global();
    for (TDataConvertModel* o : FOptions)
        log.Debug(o->GetDescription());
    // The pointers are to the sets' current options, which ConfigItem has just set for item i.
    FConvertItem->SetOptions(&FSourceSet->SourceOptions(), &FDestSet->DestOptions(), FRowsSelectOptions.get(),
                             FMiscOptions.get());
}

void TConvertSession::AfterConvertOne(int i) {
    FItemMap->AfterConvertItem(i);
}

std::string TConvertSession::GetSourceName() {
    return FSourceSet->SourceOptions().GetItemName();
}

std::string TConvertSession::GetDestName() {
    return FDestSet->DestOptions().GetTableName();
}

void TConvertSession::GetItemTables(int i, std::string& source, std::string& dest) {
    FItemMap->ItemTables(i, source, dest);
}

std::string TConvertSession::GetSetItemWord() {
    return TConvertSessionObjectFactory::GetSetItemWord(FConvertTypeOptions->SourceType);
}

std::string TConvertSession::GetItemDisplayName() {
    return FSourceSet->SourceOptions().GetSourceName();
}

std::string TConvertSession::GetDescription() const {
    return "From : " + FSourceSet->GetDescription() + "\r\n" + "To : " + FDestSet->GetDescription();
}

bool TConvertSession::SameAs(const TConvertSession& other) const {
    // Class names are compared first because SameAs raises on a class mismatch.
    if (FOptions.size() != other.FOptions.size()) return false;
    for (size_t i = 0; i < FOptions.size(); ++i)
        if (FOptions[i]->ClassName() != other.FOptions[i]->ClassName() ||
            !FOptions[i]->SameAs(*other.FOptions[i]))
            return false;
    return true;
}

bool TConvertSession::IsEmpty() const {
    if (!FFileName.empty()) return false;
    // A single destination is described by its table; a set by its schema or folder.
    bool noDest = dynamic_cast<const T1ItemDestSetOptions*>(FDestSet.get())
                      ? FDestSet->DestOptions().GetTableName().empty()
                      : FDestSet->GetDestName().empty();
    return noDest || FItemMap->ItemCount() == 0;
}

void TConvertSession::DumpRecent() {
    TLogger& log = TLog::Global();
    std::string path;
    try {
        path = GetAppDataFolder("Velmora") + "recent." + DefaultExt();
    } catch (const std::exception& e) {
        log.Debug(std::string("Cannot dump session file: ") + e.what());
        return;
    }
    // Emptied first: keys of an earlier session must not stay behind.
    std::string failure;
    {
        // Truncating here keeps keys of an earlier dump out, since SaveTo only writes the keys it
        // has.
        std::ofstream empty(path, std::ios::binary | std::ios::trunc);
        if (!empty) failure = std::strerror(errno);
    }
    if (!failure.empty()) {
        log.Debug("Cannot create template session file \"" + path + "\": " + failure);
        return;
    }
    try {
        SaveTo(path);
        // The saved text goes to the debug log; any failure is logged too, so the method never
        // raises.
        log.Debug(ReadTextFileUtf8(path));
    } catch (const std::exception& e) {
        log.Debug(std::string("Cannot dump session file: ") + e.what());
    }
}

std::unique_ptr<TConvertSession> TConvertSession::NewSameKind() const {
    // The copy shares the setting pointer; neither session owns it.
    return std::make_unique<TConvertSession>(*FConvertTypeOptions, FSetting);
}

} // namespace velmora
