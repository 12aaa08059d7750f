/*
 * A line edit for times that uses Qt's modified flag to tell typed text from shown text. Typing
 * sets the flag, and restore clears it while showing m_seconds. Enter and loss of focus both lead
 * to commit, which acts only on modified text and reports it through secondsTyped or refused.
 */
#include "common/time_edit.h"

#include "common/time_text.h"

#include <QKeyEvent>
#include <QToolTip>

namespace quavix {

TimeEdit::TimeEdit(QWidget *parent) : QLineEdit(parent) {
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    setText(SecToTimeText(qint64(0)));
}

void TimeEdit::setSeconds(int seconds) {
    m_seconds = seconds;
    // A time being typed is not overwritten; Escape brings this one back.
    if (!(hasFocus() && isModified()))
        restore();
}

void TimeEdit::restore() {
    setText(SecToTimeText(m_seconds));
    setModified(false);
}

bool TimeEdit::event(QEvent *event) {
    // While the box is being typed in, its keys (the arrows, Escape, Space) are its own, not the
    // window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TimeEdit::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // commit clears the modified flag, so the second commit, run by focusOutEvent when the
        // focus goes, does nothing.
        commit();
        clearFocus();
        return;
    case Qt::Key_Escape:
        // Must come before clearFocus: otherwise focusOutEvent would commit the text that Escape
        // discards.
        restore();
        clearFocus();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TimeEdit::focusOutEvent(QFocusEvent *event) {
    commit();
    QLineEdit::focusOutEvent(event);
}

void TimeEdit::commit() {
    if (!isModified())
        return;
    const QString typed = text().trimmed();
    // Cleared before the signals go out, so a listener's setSeconds is shown even while the box
    // has the focus.
    setModified(false);
    const std::optional<int> seconds = TimeTextToSec(typed);
    if (!seconds) {
        restore();
        if (!m_hint.isEmpty())
            QToolTip::showText(mapToGlobal(QPoint(0, height())), m_hint, this);
        Q_EMIT refused();
        return;
    }
    Q_EMIT secondsTyped(*seconds);
    // Shows m_seconds, not the typed time: if 50 was typed and a listener set 40, the box shows
    // 40.
    restore();
}

} // namespace quavix
