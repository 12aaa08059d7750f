/*
 * Switches a group of controls off and later puts back the state remembered for each, which
 * requests made in the meantime can change without touching the control itself.
 */
#include "skin/control_hold.h"

#include "skin/rdvclimagebutton.h"

#include <utility>

namespace quavix {

bool ControlHold::isControlEnabled(const QWidget *control) {
    if (const auto *button = qobject_cast<const TRdVclImageButton *>(control))
        return button->isClickable();
    return control->isEnabled();
}

void ControlHold::setControlEnabled(QWidget *control, bool enabled) {
    if (auto *button = qobject_cast<TRdVclImageButton *>(control))
        button->setClickable(enabled);
    else
        control->setEnabled(enabled);
}

void ControlHold::hold(const QList<QWidget *> &controls) {
    // Without this, controls still off from an earlier hold would be remembered as off and would
    // stay off after the release.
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
    // The list is emptied before any control is switched, so code that reacts to a switch finds
    // nothing held and its own setEnabledAfter() acts at once.
    const auto held = std::exchange(m_held, {});
    for (const auto &[control, enabled] : held)
        if (control)
            setControlEnabled(control, enabled);
}

} // namespace quavix
