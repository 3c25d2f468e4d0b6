#include "ui/ElidedLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace velmora {

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TElidedLabel::SetElideMode(Qt::TextElideMode mode) {
    FMode = mode;
    update();
}

QString TElidedLabel::OneLine() const {
    QString line = text();
    line.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ').replace('\t', ' ');
    return line;
}

QString TElidedLabel::ShownText() const {
    return fontMetrics().elidedText(OneLine(), FMode, contentsRect().width());
}

QSize TElidedLabel::sizeHint() const {
    // The whole line, but a long text asks for no more than a progress line
    // of a dialog usually gets.
    constexpr int kMaxHintWidth = 600;
    QMargins m = contentsMargins();
    int width = fontMetrics().horizontalAdvance(OneLine()) + m.left() + m.right();
    return {std::min(width, kMaxHintWidth), fontMetrics().height() + m.top() + m.bottom()};
}

QSize TElidedLabel::minimumSizeHint() const {
    QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom()};
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          ShownText(), foregroundRole());
}

bool TElidedLabel::event(QEvent* e) {
    // The whole text when the line is shortened (a tool tip set by hand wins).
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(e);
        if (ShownText() != OneLine())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(e);
}

} // namespace velmora
