/*
 * Listens to the application's focus changes and keeps one overlay widget placed around the
 * focused control of its window. Each change picks a new target and moves the event filter to it;
 * from then on the target's own move, resize, show and hide events reposition or hide the ring.
 * The painting depends on the geometry set there, which is the control's rectangle grown by the
 * margin.
 */
#include "skin/focus_ring.h"

#include <QApplication>
#include <QPainter>

namespace quavix::skin {

FocusRing::FocusRing(QWidget *window) : QWidget(window) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A child that is not hidden explicitly would appear together with its window, before any
    // control has the focus.
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
}

void FocusRing::focusMoved(QWidget *now) {
    // The filter must leave the old control first, or its events would keep arriving here. A
    // control destroyed meanwhile has already cleared the pointer.
    if (m_target)
        m_target->removeEventFilter(this);
    // Only the window's own controls are marked; the window itself holding the focus is no control.
    m_target = now && now != parentWidget() && parentWidget()->isAncestorOf(now) ? now : nullptr;
    if (m_target)
        m_target->installEventFilter(this);
    follow();
}

void FocusRing::follow() {
    // Visibility is asked relative to the window, so a control inside a hidden container counts as
    // hidden too.
    if (!m_target || !m_target->isVisibleTo(parentWidget())) {
        hide();
        return;
    }
    const QRect around(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
    // A 100 x 30 control at (10, 20) gets a ring of 106 x 36 at (7, 17).
    setGeometry(around.adjusted(-Margin, -Margin, Margin, Margin));
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect outer = rect();
    const QRect inner = outer.adjusted(OuterWidth, OuterWidth, -OuterWidth, -OuterWidth);
    // Rings as filled frames, so that they fall on whole logical pixels at every scale.
    QRegion ring = QRegion(outer).subtracted(QRegion(inner));
    p.setClipRegion(ring);
    p.fillRect(outer, QColor::fromRgba(OuterColour));
    // With the margin equal to both ring widths, this is exactly the control's own area, which
    // stays unpainted.
    const QRect innermost = inner.adjusted(InnerWidth, InnerWidth, -InnerWidth, -InnerWidth);
    p.setClipRegion(QRegion(inner).subtracted(QRegion(innermost)));
    p.fillRect(inner, QColor::fromRgba(InnerColour));
}

} // namespace quavix::skin
