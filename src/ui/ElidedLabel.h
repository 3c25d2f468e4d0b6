// A one-line label for texts of any length (a long query in a progress
// line): the text is drawn on one line, line breaks as blanks, shortened with
// "…" to the width the layout gives it; the whole text is the tool tip. Its
// size hints never ask for more than one line, so a long text cannot make a
// window grow. setText through a QLabel pointer works as usual.
//
//   auto* notify = new TElidedLabel;       // or promoted in a .ui file
//   notify->setText(QString::fromStdString(longQuery));
#pragma once
#include <QLabel>

namespace velmora {

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);
    // Where the "…" goes (the middle by default: both ends stay readable).
    void SetElideMode(Qt::TextElideMode mode);
    // The text as drawn at the current width.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString OneLine() const;
    Qt::TextElideMode FMode = Qt::ElideMiddle;
};

} // namespace velmora
