// "Start a task - Velmora": start the wizard of a conversion kind or open a
// saved session of a kind (with that kind's recent files), one link each per
// row of the catalogue (core/ConvertKinds.h), and the "Do not show on start"
// check box. Every action closes the dialog and tells the main window.
#pragma once
#include <QDialog>

#include <memory>

namespace Ui {
class StartTaskDlg;
}

namespace velmora {

class TStartTaskDlg : public QDialog {
    Q_OBJECT
public:
    explicit TStartTaskDlg(QWidget* parent = nullptr);
    ~TStartTaskDlg() override;

signals:
    void WizardChosen(const QString& convertType);
    // `file` empty: show the kind's open dialog.
    void SessionChosen(const QString& convertType, const QString& file);

private:
    std::unique_ptr<Ui::StartTaskDlg> ui;
};

} // namespace velmora
