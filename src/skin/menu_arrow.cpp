#include "skin/menu_arrow.h"

#include "skin/rdvclimagebutton.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quavix::skin {

MenuArrow::MenuArrow(TRdVclImageButton *button) : QAbstractButton(button), m_button(button) {
    setObjectName(button->objectName() + QStringLiteral("_menu"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    button->installEventFilter(this);
    place();
}

void MenuArrow::place() {
    setGeometry(m_button->width() - Width - Inset, Inset, Width, std::max(0, m_button->height() - 2 * Inset));
}

bool MenuArrow::buttonClickable() const {
    return m_button->isClickable() && m_button->isVisible();
}

bool MenuArrow::hitButton(const QPoint &pos) const {
    return buttonClickable() && rect().contains(pos);
}

void MenuArrow::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MenuArrow::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MenuArrow::mousePressEvent(QMouseEvent *event) {
    // Taken here even when the button cannot be clicked, so the press never reaches the button.
    if (!buttonClickable()) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

bool MenuArrow::eventFilter(QObject *watched, QEvent *event) {
    // The arrow is repainted with its button (it lies on it), so only the button's size is followed.
    if (watched == m_button && event->type() == QEvent::Resize)
        place();
    return QAbstractButton::eventFilter(watched, event);
}

void MenuArrow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = buttonClickable();
    QColor ink = m_button->fontColor();
    if (!ink.isValid() || ink.alpha() == 0)
        ink = QColor(0x33, 0x33, 0x33);
    if (!on)
        ink = QColor(0xA8, 0xA8, 0xA8);
    if (on && (m_hovered || isDown())) {
        QColor wash = isDown() ? QColor(0, 0, 0, 28) : QColor(255, 255, 255, 110);
        p.fillRect(rect().adjusted(1, 0, 0, 0), wash);
    }
    // The dividing line: a darker line with a light one beside it, as a groove.
    const int top = 3;
    const int bottom = height() - 4;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0, 0, 0, on ? 60 : 30));
    p.drawLine(0, top, 0, bottom);
    p.setPen(QColor(255, 255, 255, 160));
    p.drawLine(1, top, 1, bottom);
    p.setRenderHint(QPainter::Antialiasing);
    // The arrow: 7 x 4 pixels, centred in the part right of the line.
    const QPointF centre((width() + 1) / 2.0 + 0.5, height() / 2.0 + (isDown() ? 1.0 : 0.0));
    QPainterPath arrow;
    arrow.moveTo(centre.x() - 3.5, centre.y() - 2);
    arrow.lineTo(centre.x() + 3.5, centre.y() - 2);
    arrow.lineTo(centre.x(), centre.y() + 2);
    arrow.closeSubpath();
    p.fillPath(arrow, ink);
}

} // namespace quavix::skin
