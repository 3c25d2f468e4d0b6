// Logon form of a DBF folder (see DBLogonForm.h).
#pragma once
#include "ui/DBLogonForm.h"

#include <memory>

namespace Ui {
class DBFLogonForm;
}

namespace velmora {

class TDBFLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TDBFLogonForm(QWidget* parent = nullptr);
    ~TDBFLogonForm() override;

    bool ValidateInput() override;
    void ShowOption(const TDBLogonOption& option) override;
    void StoreOption(TDBLogonOption& option) override;

private:
    std::unique_ptr<Ui::DBFLogonForm> ui;
};

} // namespace velmora
