// "Text": a read-only viewer of one long text (memo cells, the debug log).
#pragma once
#include <QDialog>

#include <memory>

namespace Ui {
class TextViewerForm;
}

namespace velmora {

class TTextViewerForm : public QDialog {
    Q_OBJECT
public:
    explicit TTextViewerForm(QWidget* parent = nullptr);
    ~TTextViewerForm() override;
    // Puts the text in the memo; ShowText also shows the window modally.
    void SetText(const QString& text);
    QString Text() const;
    void ShowText(const QString& text);

private:
    std::unique_ptr<Ui::TextViewerForm> ui;
};

} // namespace velmora
