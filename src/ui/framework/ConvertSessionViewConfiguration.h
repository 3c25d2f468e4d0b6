#pragma once
// The controller tree of one session: the source set, destination set, item
// map, row selection, execute and miscellaneous controllers (in this order),
// each bound to its options and initialised on its area package, all
// registered in the form mapper. A change of the source side reaches the
// destination set and item map controllers (OnSourceChanged), a change of
// the destination the item map (OnDestChanged). The 1-to-1 and N-to-1
// variant adds the field map (refreshed on both) and the preview.
//
//   auto package = NewConvertUIPackage(kind);     // then each area's InitByForm on its page
//   auto views = NewViewConfiguration(session, *package);
//   views->FormMapper().LoadAll();                 // a loaded session onto the pages
//   TViewValidation v = views->SourceSetController().ValidateTree();
#include "ui/framework/DataConvertController.h"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class TConvertSession;
class TConvertSessionSaveLoadAgent;
class TConvertUIPackage;
class TSessionSaveLoadView;
class TXTo1UIPackage;

class TConvertSessionViewConfiguration : public TObject {
public:
    TConvertSessionViewConfiguration(TConvertSession& session, TConvertUIPackage& package);
    // The session as the arguments' Subject, the package as their Subject2.
    explicit TConvertSessionViewConfiguration(const TClassArgs& args);
    ~TConvertSessionViewConfiguration() override;
    // Creates the controllers, AddExtraControllers, registers them in the
    // form mapper, BindOptions, InitUI. Called once by NewViewConfiguration.
    void Build();

    // --- virtual operations, in slot order ---
    virtual void AddExtraControllers() {}
    virtual void OnSourceChanged();
    virtual void OnDestChanged();
    virtual void BindOptions();
    virtual void InitUI();

    TConvertSessionFormMapper& FormMapper() { return FMapper; }
    TConvertSession& Session() const { return FSession; }
    TDataConvertController& SourceSetController() const { return *FSourceSet; }
    TDataConvertController& DestSetController() const { return *FDestSet; }
    TDataConvertController& ItemMapController() const { return *FItemMap; }
    TDataConvertController& RowsSelectController() const { return *FRowsSelect; }
    TDataConvertController& ExecuteController() const { return *FExecute; }
    TDataConvertController& MiscController() const { return *FMisc; }
    // The field map (1-to-1, N-to-1); null for N-to-N.
    virtual TDataConvertController* FieldMapController() const { return nullptr; }

    // The execute controller runs the session (true when every item
    // succeeded), reading each item's rows back when `verify`; stopping sets
    // the application title to "VelmoraConvert Stop".
    bool StartConvert(bool verify = false);
    void StopConvert();

    // Messages of the views that do not stop the user; the wizard shows them.
    std::function<void(const QString&)> Warn;

    // Loading and saving the session go through the save/load agent over the
    // window that asks and shows (set once, before the first use).
    void SetSaveLoadView(TSessionSaveLoadView& view);
    // The file into the session, then onto the controls.
    void LoadSession(const std::string& fileName);
    // Validate, the save dialog, the file; true when written.
    bool Save();
    // "Save changed session now?": true to go on closing, false to stay.
    bool AskAndSave();

protected:
    // A controller made by AddExtraControllers, registered after the six.
    void AddExtra(TDataConvertController& controller) { FExtra.push_back(&controller); }
    TConvertUIPackage& Package() const { return FPackage; }

private:
    TConvertSession& FSession;
    TConvertUIPackage& FPackage;
    std::unique_ptr<TDataConvertController> FSourceSet, FDestSet, FItemMap, FRowsSelect, FExecute, FMisc;
    std::vector<TDataConvertController*> FExtra;
    TConvertSessionFormMapper FMapper;
    std::unique_ptr<TConvertSessionSaveLoadAgent> FAgent;
    TConvertSessionSaveLoadAgent& Agent() const;
};

class TXTo1ConvertSessionViewConfiguration : public TConvertSessionViewConfiguration {
public:
    using TConvertSessionViewConfiguration::TConvertSessionViewConfiguration;
    ~TXTo1ConvertSessionViewConfiguration() override;
    void AddExtraControllers() override;
    void OnSourceChanged() override;
    void OnDestChanged() override;
    void BindOptions() override;
    void InitUI() override;
    TDataConvertController* FieldMapController() const override { return FFieldMap.get(); }

private:
    TXTo1UIPackage& XTo1Package() const;
    std::unique_ptr<TDataConvertController> FFieldMap, FPreview;
};

// TXTo1ConvertSessionViewConfiguration when the kind is 1-to-1 or N-to-1,
// else TConvertSessionViewConfiguration, as the session object factory
// chooses; built.
std::unique_ptr<TConvertSessionViewConfiguration> NewViewConfiguration(TConvertSession& session,
                                                                       TConvertUIPackage& package);
void RegisterViewConfigurationClasses();

} // namespace velmora
