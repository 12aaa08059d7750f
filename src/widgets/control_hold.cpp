/*
 * Switches a list of controls off and later gives each its state back. m_held pairs a guarded
 * pointer with that state: hold fills it, setEnabledAfter rewrites an entry while it is there, and
 * release empties it.
 */
#include "widgets/control_hold.h"

#include <utility>

namespace quavix {

namespace {

const char *const OwnEnabled = "Enabled";

bool hasOwnEnabled(const QWidget *control) {
    return control->metaObject()->indexOfProperty(OwnEnabled) >= 0;
}

} // namespace

bool ControlHold::isControlEnabled(const QWidget *control) {
    return hasOwnEnabled(control) ? control->property(OwnEnabled).toBool() : control->isEnabled();
}

void ControlHold::setControlEnabled(QWidget *control, bool enabled) {
    if (hasOwnEnabled(control))
        control->setProperty(OwnEnabled, enabled);
    else
        control->setEnabled(enabled);
}

void ControlHold::hold(const QList<QWidget *> &controls) {
    // Without this, a control held twice would be remembered as off and stay off.
    release();
    for (QWidget *control : controls) {
        m_held.append({control, isControlEnabled(control)});
        setControlEnabled(control, false);
    }
}

void ControlHold::setEnabledAfter(QWidget *control, bool enabled) {
    for (auto &entry : m_held) {
        if (entry.first == control) {
            entry.second = enabled;
            return;
        }
    }
    setControlEnabled(control, enabled);
}

void ControlHold::release() {
    // The list is emptied first, so setEnabledAfter called in reaction to a switch below acts at
    // once.
    const auto held = std::exchange(m_held, {});
    for (const auto &[control, enabled] : held)
        if (control)
            setControlEnabled(control, enabled);
}

} // namespace quavix
