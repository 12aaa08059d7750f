// Keeps a set of controls off while a job runs and gives each the state it should have afterwards.
// A skinned button is switched through its own clickable flag (it stays an enabled widget, so that it
// still shows its tooltip); any other control through QWidget::setEnabled.
#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

namespace quavix {

class ControlHold {
  public:
    // Remembers whether each control is on and turns it off. A hold already in place is released
    // first.
    void hold(const QList<QWidget *> &controls);

    // Turns control on or off: at once when it is not held, else when the hold is released.
    void setEnabledAfter(QWidget *control, bool enabled);

    // Gives every held control its remembered state; controls destroyed meanwhile are skipped.
    void release();

    [[nodiscard]] bool isHeld() const { return !m_held.isEmpty(); }

    // Whether the control is on, read and written as described above.
    [[nodiscard]] static bool isControlEnabled(const QWidget *control);
    static void setControlEnabled(QWidget *control, bool enabled);

  private:
    QList<QPair<QPointer<QWidget>, bool>> m_held;
};

} // namespace quavix
