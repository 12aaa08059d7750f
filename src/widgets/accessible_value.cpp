/*
 * Serves a control's number to three users: code that reads it, the keyboard and assistive
 * technology. Each read goes through the Source callbacks, so the number is not stored here;
 * m_told only holds the one last told. A key passes from eventFilter through valueForKey, which
 * names the wanted number, to setValue, which clamps it, hands it to the control and calls
 * announce. Code that changes the control in another way has to call announce itself.
 */
#include "widgets/accessible_value.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace quavix {

AccessibleValue::AccessibleValue(QWidget *widget, Source source)
    : QObject(widget), m_widget(widget), m_source(std::move(source)) {
    setObjectName(QStringLiteral("accessibleValue"));
    widget->installEventFilter(this);
}

AccessibleValue *AccessibleValue::attach(QWidget *widget, Source source) {
    // The earlier value goes first: of() returns a single direct child, and a leftover one would
    // still filter the widget's keys.
    delete of(widget);
    return new AccessibleValue(widget, std::move(source));
}

AccessibleValue *AccessibleValue::of(const QObject *widget) {
    return widget ? widget->findChild<AccessibleValue *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int AccessibleValue::value() const {
    return m_source.value ? m_source.value() : 0;
}

int AccessibleValue::minimum() const {
    return m_source.minimum ? m_source.minimum() : 0;
}

int AccessibleValue::maximum() const {
    // A maximum below the minimum is raised to it, since std::clamp in setValue needs low <= high:
    // minimum 5 without a maximum callback gives 5, not 0.
    return std::max(minimum(), m_source.maximum ? m_source.maximum() : 0);
}

QString AccessibleValue::text() const {
    return text(value());
}

QString AccessibleValue::text(int value) const {
    return m_source.text ? m_source.text(value) : QString::number(value);
}

bool AccessibleValue::setValue(int value) {
    if (!m_source.setValue)
        return false;
    const bool taken = m_source.setValue(std::clamp(value, minimum(), maximum()));
    // announce reads the value back, so what is told is what the control really took; a refusal
    // that changes nothing tells nothing.
    announce();
    return taken;
}

void AccessibleValue::announce() {
    const int now = value();
    if (m_told == now)
        return;
    // Stored before the event goes out, so that a listener calling announce again returns at once.
    // m_told starts empty, so the first call tells even a 0.
    m_told = now;
    QAccessibleValueChangeEvent event(m_widget, now);
    QAccessible::updateAccessibility(&event);
    Q_EMIT announced(now);
}

std::optional<int> AccessibleValue::valueForKey(int key, Qt::KeyboardModifiers modifiers) const {
    // Number pad keys pass; with Shift, Ctrl or Alt held the key is left to the window.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return std::nullopt;
    // The result may lie outside the range, as setValue clamps it: Page Down at 3 with a page of
    // 10 asks for -7.
    const int v = value();
    switch (key) {
    case Qt::Key_Left:
        return m_source.invertedArrows ? v + m_source.step : v - m_source.step;
    case Qt::Key_Right:
        return m_source.invertedArrows ? v - m_source.step : v + m_source.step;
    case Qt::Key_Down:
        return v - m_source.step;
    case Qt::Key_Up:
        return v + m_source.step;
    case Qt::Key_PageDown:
        return v - m_source.pageStep;
    case Qt::Key_PageUp:
        return v + m_source.pageStep;
    case Qt::Key_Home:
        return minimum();
    case Qt::Key_End:
        return maximum();
    default:
        return std::nullopt;
    }
}

bool AccessibleValue::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_widget || !adjustable())
        return false;
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // A box that takes typed text keeps the keys that move its cursor, as a spin box does.
    if (qobject_cast<QLineEdit *>(m_widget) && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                                                key->key() == Qt::Key_Home || key->key() == Qt::Key_End))
        return false;
    const std::optional<int> wanted = valueForKey(key->key(), key->modifiers());
    if (!wanted)
        return false;
    // The focused control takes its keys before the window's shortcuts see them.
    if (event->type() == QEvent::ShortcutOverride) {
        // Once accepted, the key comes back as a KeyPress, and that one sets the value.
        event->accept();
        return true;
    }
    setValue(*wanted);
    return true;
}

QString accessibleTimeText(int seconds) {
    seconds = std::max(seconds, 0);
    // 3723 seconds give h = 1, m = 62 % 60 = 2 and s = 3, so "1:02:03".
    const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace quavix
