/*
 * Draws a corner triangle and turns raw mouse events into signals that carry the pointer's place
 * in the parent. The held flag ties the handlers together: a left press sets it, moves are
 * reported while it is set, and the end of the drag clears it, so a release is reported just for a
 * drag that began here.
 */
#include "selection/fade_grip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quavix {

FadeGrip::FadeGrip(Side side, QWidget *parent) : QWidget(parent), m_side(side) {
    setObjectName(side == Side::In ? QStringLiteral("fadeInGrip") : QStringLiteral("fadeOutGrip"));
    setFixedSize(Size, Size);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_NoMousePropagation);
}

void FadeGrip::paintEvent(QPaintEvent *) {
    // A triangle in the corner, its right angle at the selection's edge side, pointing inward.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const qreal s = Size - 1;
    if (m_side == Side::In) {
        path.moveTo(0.5, 0.5);
        path.lineTo(s, 0.5);
        path.lineTo(0.5, s);
    } else {
        path.moveTo(s, 0.5);
        path.lineTo(0.5, 0.5);
        path.lineTo(s, s);
    }
    path.closeSubpath();
    const QColor fill = isEnabled() ? QColor(255, 214, 64) : QColor(160, 160, 160);
    p.fillPath(path, fill);
    p.setPen(QColor(40, 40, 40));
    p.drawPath(path);
}

int FadeGrip::parentX(const QMouseEvent *event) const {
    // The grip itself moves during a drag, so its own coordinates would shift under the pointer;
    // the parent's stay put.
    return mapToParent(event->position().toPoint()).x();
}

void FadeGrip::mousePressEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_held = true;
    Q_EMIT pressed(parentX(event));
}

void FadeGrip::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    if (!m_held)
        return;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release was lost (the pointer left the window): the drag ends here.
        m_held = false;
        Q_EMIT released();
        return;
    }
    Q_EMIT dragged(parentX(event));
}

void FadeGrip::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    if (!m_held || event->button() != Qt::LeftButton)
        return;
    m_held = false;
    Q_EMIT released();
}

// Qt delivers the second press of a double-click here instead of as a press, so the held flag
// stays off and the button's last release reports nothing.
void FadeGrip::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}

} // namespace quavix
