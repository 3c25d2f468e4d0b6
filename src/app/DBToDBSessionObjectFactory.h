#pragma once
#include "app/ConvertSessionObjectFactory.h"

namespace velmora {

// The session factory of database-to-database products: the conversion kinds
// of the catalogue (core/ConvertKinds.h) with their session files, and the
// table and query classes of each item type.
class TDBToDBSessionObjectFactory : public TConvertSessionObjectFactory {
public:
    // Constructs and fills the tables.
    static std::unique_ptr<TDBToDBSessionObjectFactory> Make();

    void RegisterSessionFileTypes() override;
    void RegisterSessionFileSettings() override;
    void RegisterSourceDestClasses() override;
    std::string WizardDialogClass(const std::string& itemType, const std::string& dlgType) const override;
    std::string ItemMapSourceColumnOptionsClass(const std::string& sourceType) const override;
    std::string ItemMapDestColumnOptionsClass(const std::string& destType) const override;
    std::string ItemMapSourceColumnControllerClass(const std::string& sourceType) const override;
    std::string ItemMapDestColumnControllerClass(const std::string& destType) const override;
    std::string ItemMapFiledsConfigColumnControllerClass(const std::string& destType) const override;
    std::string FieldMapControllerClass(const TConvertTypeInfo& kind) const override;
    bool FieldMapShowsAllColumns() const override { return false; }
};

} // namespace velmora
