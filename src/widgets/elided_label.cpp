/*
 * Paints a label's text cut in the middle to the current width; the cut is worked out anew for
 * each paint, so resizing needs no extra step and text() stays whole.
 */
#include "widgets/elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace quavix {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent) {
    // As plain text, a name containing markup is measured and painted letter by letter.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

bool ElidedLabel::event(QEvent *event) {
    // Without a hint of its own the label's hint is its whole text.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (!text().isEmpty())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Handled here, so QLabel does not process the tooltip event as well.
        return true;
    }
    return QLabel::event(event);
}

} // namespace quavix
