// "Database Information": database type and server version of each
// logged-on side, with Copy to the clipboard.
#pragma once
#include <QDialog>

#include <memory>

namespace Ui {
class DBInfoDlg;
}

namespace velmora {

class TDBObjectFactory;

class TDBInfoDlg : public QDialog {
    Q_OBJECT
public:
    TDBInfoDlg(TDBObjectFactory* source, TDBObjectFactory* dest, QWidget* parent = nullptr);
    ~TDBInfoDlg() override;
    // The memo's text, built afresh.
    QString InfoText() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::DBInfoDlg> ui;
    TDBObjectFactory* FSource;
    TDBObjectFactory* FDest;
};

} // namespace velmora
