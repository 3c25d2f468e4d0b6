/*
 * Builds a convert form's UI package from the session kind and binds each of its areas to a form.
 * The constructor asks the session object factory for the source, destination, item-map and
 * execute packages of the kind, and creates the row-selection and miscellaneous packages directly.
 * InitByForm then binds them in that fixed order and raises an exception naming any factory-made
 * area that is null. The 1-to-1 subclass adds a field map and an empty preview. The batch subclass
 * links the item map's grid to the execute area after binding, and NewConvertUIPackage lets the
 * factory pick the class.
 */
#include "ui/framework/UIPackage.h"

#include "app/AppGlobals.h"
#include "app/ConvertSessionObjectFactory.h"
#include "session/ConvertTypeOptions.h"
#include "session/SessionSides.h"
#include "ui/UIPackages.h"

namespace velmora {

namespace {

// Raises "TConvertUIPackage.InitByForm, <name>=nil" when the factory gave no package for an area.
// The exception propagates, so areas bound before it stay bound and later ones are not bound.
void InitArea(TPartUIPackage* area, QWidget* form, const char* name) {
    if (!area) throw Exception(std::string("TConvertUIPackage.InitByForm, ") + name + "=nil");
    area->InitByForm(form);
}

} // namespace

TConvertUIPackage::TConvertUIPackage(const TClassArgs& args) {
    // The kind is read once and passed to every factory call, so all four factory-made areas are
    // chosen for the same session kind.
    TConvertTypeInfo kind = TConvertTypeOptions(args).Info();
    TConvertSessionObjectFactory& f = SessionFactory();
    SourceAreaUIPackage = f.NewByKind<TPartUIPackage>("NewSourceAreaUIPackage", kind);
    DestAreaUIPackage = f.NewByKind<TPartUIPackage>("NewDestAreaUIPackage", kind);
    ItemMapUIPackage = f.NewByKind<TPartUIPackage>("NewItemMapUIPackage", kind);
    // Row selection and miscellaneous do not depend on the kind. InitByForm skips them silently if
    // null instead of raising as it does for the factory-made areas.
    RowsSelectUIPackage = std::make_unique<TConvertRowsSelectUIPackage>();
    ConvertExecuteUIPackage = f.NewByKind<TPartUIPackage>("NewExecuteUIPackage", kind);
    MiscUIPackage = std::make_unique<TConvertMiscUIPackage>();
}

TConvertUIPackage::~TConvertUIPackage() = default;

void TConvertUIPackage::InitByForm(QWidget* form) {
    // The form is recorded before any area binds, so Form() already returns it even if an area
    // raises partway through.
    SetForm(form);
    InitArea(SourceAreaUIPackage.get(), form, "SourceAreaUIPackage");
    InitArea(DestAreaUIPackage.get(), form, "DestAreaUIPackage");
    InitArea(ItemMapUIPackage.get(), form, "ItemMapUIPackage");
    if (RowsSelectUIPackage) RowsSelectUIPackage->InitByForm(form);
    InitArea(ConvertExecuteUIPackage.get(), form, "ConvertExecuteUIPackage");
    if (MiscUIPackage) MiscUIPackage->InitByForm(form);
}

TXTo1UIPackage::TXTo1UIPackage(const TClassArgs& args)
    : TConvertUIPackage(args), FieldMapUIPackage(std::make_unique<TFieldMapUIPackage>()),
      // Tables have no preview of their own.
      PreviewUIPackage(std::make_unique<TPartUIPackage>()) {}

void TXTo1UIPackage::InitByForm(QWidget* form) {
    TConvertUIPackage::InitByForm(form);
    FieldMapUIPackage->InitByForm(form);
    PreviewUIPackage->InitByForm(form);
}

TBatchConvertUIPackage::TBatchConvertUIPackage(const TClassArgs& args) : TConvertUIPackage(args) {}

void TBatchConvertUIPackage::InitByForm(QWidget* form) {
    TConvertUIPackage::InitByForm(form);
    ConnectGrids();
}

void TBatchConvertUIPackage::ConnectGrids() {
    // CastPackage returns null only for a null area and raises on a wrong class, so the early
    // return below covers a missing area, not one of another type.
    auto* execute = CastPackage<TNItemConvertExecuteUIPackage>(ConvertExecuteUIPackage.get());
    auto* map = CastPackage<TItemMapUIPackage>(ItemMapUIPackage.get());
    if (!execute || !map) return;
    // Runs after the base binding, so the item map has already had its InitByForm before its
    // grdTables is copied.
    execute->ItemMapGrid = map->grdTables;
    execute->ItemMapColumns = TItemMapUIPackage::ColumnConfig();
}

std::unique_ptr<TConvertUIPackage> NewConvertUIPackage(const TConvertTypeOptions& kind) {
    TConvertSessionObjectFactory& f = SessionFactory();
    // The factory maps the kind's info to a class, and Create instantiates that class as a
    // TConvertUIPackage.
    return f.Create<TConvertUIPackage>(f.ChooseUIPackage(kind.Info()));
}

} // namespace velmora
