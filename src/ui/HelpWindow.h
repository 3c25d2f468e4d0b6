// "Help": the program's own reader of its HTML help pages, so that help works
// on machines without a web browser. One window serves the whole program and
// stays open beside the others; links between pages stay inside it, web and
// mail links go to the desktop.
//
//   THelpWindow::ShowTopic(this, "logon/dbf_logon.html");
#pragma once
#include <QDialog>

#include <memory>

namespace Ui {
class HelpWindow;
}

namespace velmora {

class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);
    ~THelpWindow() override;
    // Shows the page (a full path) and raises the window.
    void ShowPage(const QString& path);
    // The page shown, as a full path ("" before the first).
    QString CurrentPage() const;
    // The window of the program, made on first use; shows the topic, or an
    // error box naming the topic when no such page exists.
    static THelpWindow* ShowTopic(QWidget* parent, const QString& topic);

private:
    std::unique_ptr<Ui::HelpWindow> ui;
};

} // namespace velmora
