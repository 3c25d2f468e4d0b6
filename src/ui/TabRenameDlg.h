// "Rename Tab Name": shows the current caption and asks for a new one.
#pragma once
#include <QDialog>

#include <memory>

namespace Ui {
class TabRenameDlg;
}

namespace velmora {

class TTabRenameDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTabRenameDlg(QWidget* parent = nullptr);
    ~TTabRenameDlg() override;
    // Presets the dialog with the current caption.
    void SetCurrentName(const QString& name);
    QString NewName() const;

private:
    std::unique_ptr<Ui::TabRenameDlg> ui;
};

} // namespace velmora
