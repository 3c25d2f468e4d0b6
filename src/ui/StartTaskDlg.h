// "Start a task - Velmora": start one of the four wizards or open a saved
// session of a kind (with that kind's recent files), and the "Do not show on
// start" check box. Every action closes the dialog and tells the main window.
#pragma once
#include <QDialog>

#include <memory>

namespace Ui {
class StartTaskDlg;
}

namespace velmora {

// The four conversion kinds, in menu order.
enum TConvertKind { ckTableToTable, ckQueryToTable, ckTableSetToTableSet, ckTableSetToTable };

class TStartTaskDlg : public QDialog {
    Q_OBJECT
public:
    explicit TStartTaskDlg(QWidget* parent = nullptr);
    ~TStartTaskDlg() override;

    // The registry key of a kind's recent-session list.
    static const char* RecentKey(TConvertKind kind);

signals:
    void WizardChosen(TConvertKind kind);
    // `file` empty: show the kind's open dialog.
    void SessionChosen(TConvertKind kind, const QString& file);

private:
    std::unique_ptr<Ui::StartTaskDlg> ui;
};

} // namespace velmora
