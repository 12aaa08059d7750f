#include "app/panel_focus.h"

#include <QApplication>
#include <QEvent>

namespace quavix {

PanelFocus::PanelFocus(QWidget *watched, QList<QWidget *> panel, std::function<QWidget *()> target,
                       QObject *parent)
    : QObject(parent), m_watched(watched), m_target(std::move(target)) {
    for (QWidget *w : panel)
        m_panel.append(w);
    watched->installEventFilter(this);
}

bool PanelFocus::inside(const QWidget *widget) const {
    for (const QPointer<QWidget> &w : m_panel) {
        if (w && (w == widget || w->isAncestorOf(widget)))
            return true;
    }
    return false;
}

void PanelFocus::opened() {
    QWidget *now = QApplication::focusWidget();
    if (!inside(now))
        m_before = now;
    if (QWidget *target = m_target ? m_target() : nullptr)
        target->setFocus(Qt::OtherFocusReason);
}

void PanelFocus::closed() {
    QWidget *now = QApplication::focusWidget();
    QWidget *window = m_watched->window();
    if (now && now != window && !inside(now))
        return; // the user has gone elsewhere meanwhile
    QWidget *back = m_before;
    m_before = nullptr;
    // A button that is off while the panel is up (Make Ringtone during its export) still gets the
    // focus back: it is where the user was.
    if (back && back->isVisibleTo(window) && back->isEnabled())
        back->setFocus(Qt::OtherFocusReason);
    else
        window->setFocus(Qt::OtherFocusReason);
}

bool PanelFocus::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watched && !event->spontaneous()) {
        if (event->type() == QEvent::Show)
            opened();
        else if (event->type() == QEvent::Hide)
            closed();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quavix
