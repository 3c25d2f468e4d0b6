#pragma once
#include "app/ConvertTypeInfo.h"
#include "app/SessionFileSetting.h"
#include "app/SessionObjectFactory.h"
#include "core/RttiUtil.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// Chooses the option, controller, UI-package and dialog classes of a
// conversion by item type and conversion kind, and creates them by name.
// The creators are templates over the base class the caller expects; the
// created object is checked against it with TRttiUtil::Cast.
class TConvertSessionObjectFactory : public TSessionObjectFactory {
public:
    // role -> item type -> class name (without "U...T" decoration)
    using TClassTable = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

    TConvertSessionObjectFactory() = default;
    // Fills the tables through the virtual Register... operations; call once
    // right after construction (virtual calls do not reach a subclass from a
    // constructor).
    void Init();

    // --- virtual operations, in slot order ---
    bool IsSessionFile(const std::string& fileName) const override;
    std::unique_ptr<TObject> LoadSessionObject(const std::string& fileName) override;
    std::unique_ptr<TObject> NewSessionExecutor() override;
    std::unique_ptr<TObject> NewLogOutputer(const std::string& fileName, const std::string& logFile) override;
    virtual void RegisterSessionFileTypes() = 0;
    virtual void RegisterSessionFileSettings() = 0;
    virtual void RegisterDialogClasses() {}
    virtual void RegisterSourceDestClasses() = 0;
    // Qualified class name of the wizard dialog for the pair.
    virtual std::string WizardDialogClass(const std::string& itemType, const std::string& dlgType) const;
    virtual std::string ItemMapSourceColumnOptionsClass(const std::string& sourceType) const = 0;
    virtual std::string ItemMapDestColumnOptionsClass(const std::string& destType) const = 0;
    virtual std::string ItemMapSourceColumnControllerClass(const std::string& sourceType) const = 0;
    virtual std::string ItemMapDestColumnControllerClass(const std::string& destType) const = 0;
    virtual std::string ItemMapFiledsConfigColumnControllerClass(const std::string& destType) const = 0;
    virtual std::string FieldMapControllerClass(const TConvertTypeInfo& kind) const;
    virtual bool FieldMapShowsAllColumns() const { return true; }

    // --- tables ---
    void RegisterSourceClass(const std::string& itemType, const std::string& role,
                             const std::string& className);
    void RegisterDestClass(const std::string& itemType, const std::string& role,
                           const std::string& className);
    std::string GetSourceTypeClass(const std::string& itemType, const std::string& role) const;
    std::string GetDestTypeClass(const std::string& itemType, const std::string& role) const;
    const TSessionFileSetting& GetSessionFileSetting(const std::string& convertType) const;
    // Conversion type of a session-file extension (with its dot, case ignored); "" when unknown.
    std::string GetConvertTypeByExt(const std::string& extension) const;
    const std::map<std::string, std::string>& SessionFileTypes() const { return FSessionFileTypes; }
    const std::map<std::string, TSessionFileSetting>& SessionFileSettings() const {
        return FSessionFileSettings;
    }
    const TClassTable& SourceClasses() const { return FSourceClasses; }
    const TClassTable& DestClasses() const { return FDestClasses; }

    static bool IsFileType(const std::string& type);
    static std::string GetSetItemWord(const std::string& setType);

    // --- class choices: the qualified name to create and its arguments ---
    struct TChoice {
        std::string QualifiedName;
        TClassArgs Args;
    };
    TChoice ChooseSourceUIPackage(const std::string& itemType) const;
    TChoice ChooseSourceController(const std::string& itemType) const;
    TChoice ChooseSourceOptions(const std::string& itemType) const;
    TChoice ChooseSourceSetChoice(const std::string& itemType, const std::string& role) const;
    // role: "DestUIPackage", "DestOptions", "DestController", "DestSetContainUIPackage", ...
    TChoice ChooseDest(const std::string& itemType, const std::string& role) const;
    TChoice ChooseFileExport(const std::string& itemType, const std::string& role) const;
    // op: the operation name, e.g. "NewSourceAreaUIPackage"; fails with
    // "TConvertSessionObjectFactory.<op> Error ConvertTypeOptions: <types>".
    TChoice ChooseByKind(const std::string& op, const TConvertTypeInfo& kind) const;
    TChoice ChooseSession(const TConvertTypeInfo& kind) const;
    TChoice ChooseUIPackage(const TConvertTypeInfo& kind) const;
    TChoice ChooseViewConfiguration(const TConvertTypeInfo& kind) const;

    // --- creators ---
    template <class T = TObject> std::unique_ptr<T> Create(const TChoice& c) const {
        return TRttiUtil::CreateAs<T>(c.QualifiedName, c.Args);
    }
    template <class T = TObject> std::unique_ptr<T> NewSourceUIPackage(const std::string& itemType) const {
        return Create<T>(ChooseSourceUIPackage(itemType));
    }
    template <class T = TObject> std::unique_ptr<T> NewSourceOptions(const std::string& itemType) const {
        return Create<T>(ChooseSourceOptions(itemType));
    }
    template <class T = TObject> std::unique_ptr<T> NewSourceController(const std::string& itemType) const {
        return Create<T>(ChooseSourceController(itemType));
    }
    template <class T = TObject>
    std::unique_ptr<T> NewSourceSetChoiceUIPackage(const std::string& itemType) const {
        return Create<T>(ChooseSourceSetChoice(itemType, "SourceSetChoiceUIPackage"));
    }
    template <class T = TObject>
    std::unique_ptr<T> NewSourceSetChoiceOptions(const std::string& itemType) const {
        return Create<T>(ChooseSourceSetChoice(itemType, "SourceSetChoiceOptions"));
    }
    template <class T = TObject>
    std::unique_ptr<T> NewSourceSetChoiceController(const std::string& itemType) const {
        return Create<T>(ChooseSourceSetChoice(itemType, "SourceSetChoiceController"));
    }
    template <class T = TObject>
    std::unique_ptr<T> NewDest(const std::string& itemType, const std::string& role) const {
        return Create<T>(ChooseDest(itemType, role));
    }
    template <class T = TObject>
    std::unique_ptr<T> NewByKind(const std::string& op, const TConvertTypeInfo& kind) const {
        return Create<T>(ChooseByKind(op, kind));
    }
    // TNullItemMapController etc.; NewItemMapController gives none for an unknown kind.
    template <class T = TObject> std::unique_ptr<T> NewItemMapController(const TConvertTypeInfo& kind) const {
        if (kind.SourceType.empty() || kind.DestType.empty() ||
            (!kind.Is1To1() && !kind.IsNTo1() && !kind.IsNToN()))
            return nullptr;
        return Create<T>(ChooseByKind("NewItemMapController", kind));
    }
    template <class T = TObject> std::unique_ptr<T> NewSession(const TConvertTypeInfo& kind) const {
        return Create<T>(ChooseSession(kind));
    }
    // Types the file (content first, extension second), creates the session
    // and lets it load itself.
    template <class T> std::unique_ptr<T> LoadSession(const std::string& fileName) const {
        std::unique_ptr<T> session = NewSession<T>(ConvertTypeOfFile(fileName));
        session->LoadFromFile(fileName);
        return session;
    }
    TConvertTypeInfo ConvertTypeOfFile(const std::string& fileName) const;
    template <class T = TComponent>
    std::unique_ptr<T> NewWizardDialog(const std::string& itemType, const std::string& dlgType,
                                       TComponent* owner) const {
        std::unique_ptr<TComponent> c =
            TRttiUtil::CreateComponent(WizardDialogClass(itemType, dlgType), owner);
        T* typed = TRttiUtil::Cast<T>(c.get());
        c.release();
        return std::unique_ptr<T>(typed);
    }

protected:
    std::map<std::string, std::string> FSessionFileTypes;            // "." + extension -> kind name
    std::map<std::string, TSessionFileSetting> FSessionFileSettings; // kind name -> setting
    std::map<std::string, std::string> FDialogClasses;
    TClassTable FSourceClasses;
    TClassTable FDestClasses;

private:
    std::string LookUp(const TClassTable& table, const char* op, const char* side,
                       const std::string& itemType, const std::string& role) const;
};

} // namespace velmora
