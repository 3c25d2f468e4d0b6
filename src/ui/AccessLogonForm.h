// Logon form of an Access file (see DBLogonForm.h).
#pragma once
#include "ui/DBLogonForm.h"

#include <memory>

namespace Ui {
class AccessLogonForm;
}

namespace velmora {

class TAccessLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TAccessLogonForm(QWidget* parent = nullptr);
    ~TAccessLogonForm() override;

    static constexpr const char* FileFilter = "Access files (*.mdb;*.accdb)|*.mdb;*.accdb";

    void LoadForm() override;
    bool ValidateInput() override;
    // The file must exist: this platform cannot create Access files.
    void BeforeConnect() override;
    std::string GetFailureHint() const override;
    void ShowOption(const TDBLogonOption& option) override;
    void StoreOption(TDBLogonOption& option) override;

private:
    std::unique_ptr<Ui::AccessLogonForm> ui;
};

} // namespace velmora
