#pragma once
// UI packages: the controls of one area of a form, found by component name.
// A form is a plain Designer form; a package binds what its area needs and
// fails with "Can not find '<name>' in '<form>'" when a required control is
// missing (optional controls stay null). TPartUIPackage is the base of every
// area package (by itself it binds nothing); TConvertUIPackage holds the six
// area packages of a session's kind and binds them in order.
//
//   auto package = NewConvertUIPackage(session.ConvertTypeOptions());
//   package->SourceAreaUIPackage->InitByForm(sourcePage);   // one page per area
//   package->InitByForm(form);                              // or every area on one form
//   auto* dest = CastPackage<TTableDestUIPackage>(package->DestAreaUIPackage.get());
#include "core/RttiUtil.h"
#include "platform/Exception.h"
#include "ui/UiUtil.h"

#include <QWidget>

#include <memory>

namespace velmora {

class TConvertTypeOptions;

class TUIPackage : public TObject {
public:
    virtual void InitByForm(QWidget* form) = 0;
    // The form the package was last bound to (null before).
    QWidget* Form() const { return FForm; }

protected:
    template <class T> T* Required(QWidget* form, const char* name) {
        FForm = form;
        return FindControl<T>(form, QString::fromLatin1(name));
    }
    template <class T> T* Optional(QWidget* form, const char* name) {
        FForm = form;
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    void SetForm(QWidget* form) { FForm = form; }

private:
    QWidget* FForm = nullptr;
};

class TPartUIPackage : public TUIPackage {
public:
    TPartUIPackage() = default;
    explicit TPartUIPackage(const TClassArgs&) {}
    void InitByForm(QWidget* form) override { SetForm(form); }
};

// An area package seen as the class its controller works with; raises
// "Cast Error: TPartUIPackage to <T>, Real type: <class>" otherwise.
template <class T> T* CastPackage(TPartUIPackage* package) {
    if (!package) return nullptr;
    if (T* t = dynamic_cast<T*>(package)) return t;
    throw Exception("Cast Error: TPartUIPackage to " + TypeName<T>() +
                    ", Real type: " + package->ClassName());
}

class TConvertUIPackage : public TUIPackage {
public:
    // The six area packages of the kind, made by the session object factory.
    explicit TConvertUIPackage(const TClassArgs& args);
    ~TConvertUIPackage() override;
    // Binds the areas in order: source, destination, item map, row
    // selection, execute, miscellaneous.
    void InitByForm(QWidget* form) override;

    std::unique_ptr<TPartUIPackage> SourceAreaUIPackage;
    std::unique_ptr<TPartUIPackage> DestAreaUIPackage;
    std::unique_ptr<TPartUIPackage> ItemMapUIPackage;
    std::unique_ptr<TPartUIPackage> RowsSelectUIPackage;
    std::unique_ptr<TPartUIPackage> ConvertExecuteUIPackage;
    std::unique_ptr<TPartUIPackage> MiscUIPackage;
};

// 1-to-1 and N-to-1: also the field map and the preview (none for tables).
class TXTo1UIPackage : public TConvertUIPackage {
public:
    explicit TXTo1UIPackage(const TClassArgs& args);
    void InitByForm(QWidget* form) override;
    std::unique_ptr<TPartUIPackage> FieldMapUIPackage;
    std::unique_ptr<TPartUIPackage> PreviewUIPackage;
};

// N-to-N: the execute area reports per table into the item map's grid.
class TBatchConvertUIPackage : public TConvertUIPackage {
public:
    explicit TBatchConvertUIPackage(const TClassArgs& args);
    void InitByForm(QWidget* form) override;
    // Hands the item map's grid to the execute area (after both are bound).
    void ConnectGrids();
};

// The package class of the kind (TXTo1UIPackage or TBatchConvertUIPackage),
// as the session object factory chooses it.
std::unique_ptr<TConvertUIPackage> NewConvertUIPackage(const TConvertTypeOptions& kind);

} // namespace velmora
