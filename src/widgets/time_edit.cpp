#include "widgets/time_edit.h"

#include "common/time_text.h"

#include <QKeyEvent>
#include <QTimer>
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

void TimeEdit::setMilliseconds(qint64 milliseconds) {
    m_milliseconds = milliseconds;
    // A time being typed is not overwritten; Escape brings this one back.
    if (!(hasFocus() && isModified()))
        restore();
}

void TimeEdit::restore() {
    setText(MsToTimeText(m_milliseconds));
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
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // A refused entry keeps the box, its old time selected to be typed over.
        if (commit())
            clearFocus();
        else
            selectAll();
        return;
    case Qt::Key_Escape:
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

bool TimeEdit::commit() {
    if (!isModified())
        return true;
    const QString typed = text().trimmed();
    setModified(false);
    const std::optional<qint64> milliseconds = TimeTextToMs(typed);
    if (!milliseconds) {
        restore();
        // Shown once the focus has settled: a change of focus hides a hint at once.
        if (!m_hint.isEmpty()) {
            QTimer::singleShot(
                0, this, [this] { QToolTip::showText(mapToGlobal(QPoint(0, height())), m_hint, this); });
        }
        Q_EMIT refused();
        return false;
    }
    Q_EMIT timeTyped(*milliseconds);
    restore();
    return true;
}

} // namespace quavix
