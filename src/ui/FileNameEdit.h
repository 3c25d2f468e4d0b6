// A file-name box with a browse button: while it is not being edited the box
// shows the start of a long path (the whole path is the tool tip); the
// button opens a file dialog at the current name, over the box's filter.
//
//   auto* edit = new TFileNameEdit;        // or promoted in a .ui file
//   edit->SetDialog("Shell scripts (*.sh)|*.sh", "sh", TFileNameEdit::fmSave, "Batch File");
//   edit->setText("/home/me/Documents/Velmora/orders.sh");
#pragma once
#include <QWidget>

#include <string>

class QLineEdit;
class QToolButton;

namespace velmora {

class TFileNameEdit : public QWidget {
    Q_OBJECT
public:
    enum TFileMode { fmOpen, fmSave };

    explicit TFileNameEdit(QWidget* parent = nullptr);
    // The browse dialog: a "Description|patterns" filter, the extension added
    // to a name typed without one, an existing file or any name, the caption.
    void SetDialog(std::string filter, std::string defaultExt, TFileMode mode, QString caption);

    QString text() const;
    void setText(const QString& name);
    QLineEdit* LineEdit() const { return FEdit; }
    QToolButton* BrowseButton() const { return FBrowse; }
    // The browse button's dialog; the chosen name goes into the box.
    void Browse();

signals:
    // The user finished typing in the box, or chose a file.
    void editingFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowStart();
    QLineEdit* FEdit;
    QToolButton* FBrowse;
    std::string FFilter, FDefaultExt;
    TFileMode FMode = fmSave;
    QString FCaption;
};

} // namespace velmora
