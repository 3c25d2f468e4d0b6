/*
 * Builds and drives the controller tree of one conversion session. NewViewConfiguration asks the
 * session object factory for the configuration class that fits the session's convert kind, creates
 * it with the session and package passed as class arguments, and calls Build. Build creates the
 * six standard controllers, lets a subclass add its own, registers them all in the form mapper,
 * binds each to its part of the session, initialises each on its area package and routes every
 * view's warnings to Warn. Source and destination changes fan out to the controllers that depend
 * on them, and the XTo1 variant extends each step with a field map and a preview. Loading and
 * saving go through an agent that exists only after SetSaveLoadView.
 */
#include "ui/framework/ConvertSessionViewConfiguration.h"

#include "app/AppGlobals.h"
#include "app/ConvertSessionObjectFactory.h"
#include "core/DBNames.h"
#include "platform/Exception.h"
#include "session/ConvertSession.h"
#include "session/SessionSaveLoad.h"
#include "session/SessionSides.h"
#include "ui/UIPackages.h"
#include "ui/areas/ExecuteControllers.h"
#include "ui/areas/FieldMapController.h"
#include "ui/areas/SummaryControllers.h"

namespace velmora {

namespace {

// Used by the class-argument constructor: a missing subject is reported by what it is, e.g.
// "TConvertSessionViewConfiguration: no session", before any cast is tried.
template <class T> T* SubjectOf(TObject* subject, const char* what) {
    if (!subject) throw Exception(std::string("TConvertSessionViewConfiguration: no ") + what);
    return TRttiUtil::Cast<T>(subject);
}

} // namespace

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession& session,
                                                                   TConvertUIPackage& package)
    : FSession(session), FPackage(package) {}

// Both subjects are checked and cast before delegating, so the references held afterwards are
// never bound to null.
TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(const TClassArgs& args)
    : TConvertSessionViewConfiguration(*SubjectOf<TConvertSession>(args.Subject, "session"),
                                       *SubjectOf<TConvertUIPackage>(args.Subject2, "UI package")) {}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

void TConvertSessionViewConfiguration::Build() {
    // The order of steps matters. The change hooks need the set controllers to exist.
    // AddExtraControllers runs before registration, so any extras are registered after the six.
    // BindOptions runs before InitUI, so options are set before any view is created. Warn routing
    // comes last because the views exist only after InitUI.
    TConvertTypeInfo kind = FSession.ConvertTypeOptions().Info();
    TConvertSessionObjectFactory& f = SessionFactory();
    FSourceSet = f.NewByKind<TDataConvertController>("NewSourceSetController", kind);
    FDestSet = f.NewByKind<TDataConvertController>("NewDestSetController", kind);
    FItemMap = f.NewItemMapController<TDataConvertController>(kind);
    FRowsSelect = std::make_unique<TConvertRowsSelectController>();
    FExecute = f.NewByKind<TDataConvertController>("NewExcuteController", kind);
    FMisc = std::make_unique<TConvertMiscController>();
    // The lambdas call the virtual handlers, so a subclass's overrides receive these changes. Only
    // the two set controllers report changes at this level.
    FSourceSet->OnChange = [this] { OnSourceChanged(); };
    FDestSet->OnChange = [this] { OnDestChanged(); };
    AddExtraControllers();
    for (TDataConvertController* c :
         {FSourceSet.get(), FDestSet.get(), FItemMap.get(), FRowsSelect.get(), FExecute.get(), FMisc.get()})
        FMapper.Add(*c);
    for (TDataConvertController* c : FExtra)
        FMapper.Add(*c);
    BindOptions();
    InitUI();
    // Every view's messages go through the configuration's Warn.
    for (TDataConvertController* c : FMapper.Controllers())
        c->ForEachView([this](TDataConvertView& v) {
            v.Warn = [this](const QString& text) {
                if (Warn) Warn(text);
            };
        });
}

// The destination set refreshes before the item map, which also hears from the destination side
// through OnDestChanged.
void TConvertSessionViewConfiguration::OnSourceChanged() {
    FDestSet->SourceChanged();
    FItemMap->SourceChanged();
}

void TConvertSessionViewConfiguration::OnDestChanged() {
    FItemMap->DestChanged();
}

// The destination set and item map also receive the source options, and the item map receives the
// destination options, because they follow those sides. The execute controller takes the whole
// session instead of an options object.
void TConvertSessionViewConfiguration::BindOptions() {
    FSourceSet->SetOptions(&FSession.SourceSet());
    FDestSet->SetOptions(&FSession.DestSet());
    FDestSet->SetSourceOptions(&FSession.SourceSet());
    FItemMap->SetOptions(&FSession.ItemMap());
    FItemMap->SetSourceOptions(&FSession.SourceSet());
    FItemMap->SetDestOptions(&FSession.DestSet());
    FRowsSelect->SetOptions(&FSession.RowsSelectOptions());
    TRttiUtil::Cast<TConvertSessionExecuteController>(FExecute.get())->SetSession(&FSession);
    FMisc->SetOptions(&FSession.MiscOptions());
}

// Each controller gets its own area package. The packages stay owned by the UI package, and
// controllers only keep the pointer.
void TConvertSessionViewConfiguration::InitUI() {
    FSourceSet->InitUI(FPackage.SourceAreaUIPackage.get());
    FDestSet->InitUI(FPackage.DestAreaUIPackage.get());
    FItemMap->InitUI(FPackage.ItemMapUIPackage.get());
    FRowsSelect->InitUI(FPackage.RowsSelectUIPackage.get());
    FExecute->InitUI(FPackage.ConvertExecuteUIPackage.get());
    FMisc->InitUI(FPackage.MiscUIPackage.get());
}

// verify is set before every run, so one run's setting does not carry over to the next.
bool TConvertSessionViewConfiguration::StartConvert(bool verify) {
    auto* execute = TRttiUtil::Cast<TConvertSessionExecuteController>(FExecute.get());
    execute->SetVerify(verify);
    return execute->StartConvert();
}

void TConvertSessionViewConfiguration::StopConvert() {
    TRttiUtil::Cast<TConvertSessionExecuteController>(FExecute.get())->StopConvert();
}

void TConvertSessionViewConfiguration::SetSaveLoadView(TSessionSaveLoadView& view) {
    // A second call replaces the agent and destroys the previous one.
    FAgent = std::make_unique<TConvertSessionSaveLoadAgent>(FSession, view);
}

TConvertSessionSaveLoadAgent& TConvertSessionViewConfiguration::Agent() const {
    // Load, Save and AskAndSave all pass through here, so calling any of them before
    // SetSaveLoadView throws instead of using a null agent.
    if (!FAgent) throw Exception("TConvertSessionViewConfiguration: no save/load view was set");
    return *FAgent;
}

void TConvertSessionViewConfiguration::LoadSession(const std::string& fileName) {
    Agent().Load(fileName);
}

bool TConvertSessionViewConfiguration::Save() {
    return Agent().Save();
}

bool TConvertSessionViewConfiguration::AskAndSave() {
    return Agent().AskAndSave();
}

// --- TXTo1ConvertSessionViewConfiguration ---

TXTo1ConvertSessionViewConfiguration::~TXTo1ConvertSessionViewConfiguration() = default;

TXTo1UIPackage& TXTo1ConvertSessionViewConfiguration::XTo1Package() const {
    // A checked dynamic_cast lets a wrong package type be reported with its real class name.
    auto* p = dynamic_cast<TXTo1UIPackage*>(&Package());
    if (!p)
        throw Exception("Cast Error: TConvertUIPackage to TXTo1UIPackage, Real type: " +
                        Package().ClassName());
    return *p;
}

void TXTo1ConvertSessionViewConfiguration::AddExtraControllers() {
    // Called from Build between creating the six controllers and registering them. The field map
    // and preview are therefore registered after the six, in the order they are added here. The
    // factory chooses the field map's class from the convert kind.
    TConvertTypeInfo kind = Session().ConvertTypeOptions().Info();
    FFieldMap = TRttiUtil::CreateAs<TDataConvertController>(SessionFactory().FieldMapControllerClass(kind));
    // Tables have no preview of their own.
    FPreview = std::make_unique<TNullPreviewController>();
    AddExtra(*FFieldMap);
    AddExtra(*FPreview);
}

void TXTo1ConvertSessionViewConfiguration::OnSourceChanged() {
    // The base handling runs first, so the destination set and item map refresh before the field
    // map and preview.
    TConvertSessionViewConfiguration::OnSourceChanged();
    FFieldMap->SourceChanged();
    FPreview->SourceChanged();
}

void TXTo1ConvertSessionViewConfiguration::OnDestChanged() {
    TConvertSessionViewConfiguration::OnDestChanged();
    FFieldMap->DestChanged();
}

void TXTo1ConvertSessionViewConfiguration::BindOptions() {
    TConvertSessionViewConfiguration::BindOptions();
    // Both extras bind to the session's DestOptions and SourceOptions, rather than the
    // destination-set and source-set options the base binds.
    for (TDataConvertController* c : {FFieldMap.get(), FPreview.get()}) {
        c->SetOptions(&Session().DestOptions());
        c->SetSourceOptions(&Session().SourceOptions());
    }
}

void TXTo1ConvertSessionViewConfiguration::InitUI() {
    TConvertSessionViewConfiguration::InitUI();
    // XTo1Package throws if this configuration was created over a package of another class.
    FFieldMap->InitUI(XTo1Package().FieldMapUIPackage.get());
    FPreview->InitUI(XTo1Package().PreviewUIPackage.get());
}

std::unique_ptr<TConvertSessionViewConfiguration> NewViewConfiguration(TConvertSession& session,
                                                                       TConvertUIPackage& package) {
    TConvertSessionObjectFactory& f = SessionFactory();
    // The session and package travel as Subject and Subject2 for the class-argument constructor.
    // Build runs here, so callers receive a finished tree.
    TConvertSessionObjectFactory::TChoice choice =
        f.ChooseViewConfiguration(session.ConvertTypeOptions().Info());
    choice.Args.Subject = &session;
    choice.Args.Subject2 = &package;
    std::unique_ptr<TConvertSessionViewConfiguration> c = f.Create<TConvertSessionViewConfiguration>(choice);
    c->Build();
    return c;
}

void RegisterViewConfigurationClasses() {
    TRttiUtil::RegisterType<TConvertSessionViewConfiguration>(
        SessionClassName("ConvertSessionViewConfiguration"));
    TRttiUtil::RegisterType<TXTo1ConvertSessionViewConfiguration>(
        SessionClassName("XTo1ConvertSessionViewConfiguration"));
}

} // namespace velmora
