// The accessible interface of the program's own controls: what a screen reader learns of a picture,
// a skinned control or a label that shows a value. Name and description are the widget's accessible
// name and description (the hint where it has no description); the role is the one given to the
// widget with setAccessibleRole, else the control's own; a widget with an AccessibleValue offers it
// as its value, with the value's text.
#pragma once

#include <QAccessibleWidget>

namespace quavix {

class AccessibleValue;

// Gives widget the role its accessible interface reports, in place of its control's own. A widget of
// a class that has no interface of its own gets the program's, with this role; give the role before
// the widget's interface is first asked for.
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

class AccessibleControl : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    // defaultRole: the role without a value and without one given to the widget.
    AccessibleControl(QWidget *widget, QAccessible::Role defaultRole);

    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    [[nodiscard]] QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    [[nodiscard]] QVariant maximumValue() const override;
    [[nodiscard]] QVariant minimumValue() const override;
    [[nodiscard]] QVariant minimumStepSize() const override;

  protected:
    [[nodiscard]] AccessibleValue *accessibleValue() const;

  private:
    QAccessible::Role m_defaultRole;
};

// Installs, once, the factory that gives the program's picture widgets, value labels and widgets
// given a role their AccessibleControl (the skinned controls have their own, built on it).
void installAccessibleControls();

} // namespace quavix
