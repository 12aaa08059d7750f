// Keeps a set of controls off while a job runs and gives each the state it should have afterwards.
// A control that publishes its own "Enabled" property (the skinned buttons keep their flag apart
// from QWidget's, so that a disabled button still shows its tooltip) is switched through it; any
// other control through QWidget::setEnabled.
#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

namespace quavix {

class ControlHold {
  public:
    // Remembers whether each control is enabled and turns it off. A hold already in place is
    // released first.
    void hold(const QList<QWidget *> &controls);

    // Enables or disables control: at once when it is not held, else when the hold is released.
    void setEnabledAfter(QWidget *control, bool enabled);

    // Gives every held control its remembered state; controls destroyed meanwhile are skipped.
    void release();

    [[nodiscard]] bool isHeld() const { return !m_held.isEmpty(); }

    // The control's enabled flag, read and written as described above.
    [[nodiscard]] static bool isControlEnabled(const QWidget *control);
    static void setControlEnabled(QWidget *control, bool enabled);

  private:
    QList<QPair<QPointer<QWidget>, bool>> m_held;
};

} // namespace quavix
