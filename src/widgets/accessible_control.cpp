/*
 * Gives the program's own widgets their accessible role, texts and value through Qt's
 * accessibility framework. The installed factory picks an AccessibleControl for a widget, and each
 * query then reads the widget afresh, so nothing but the default role is kept. An AccessibleValue
 * found on the widget steers several answers together: the role, the value text, the read-only
 * state and whether a value interface is offered at all. A role set with setAccessibleRole()
 * overrides the one derived from that value.
 */
#include "widgets/accessible_control.h"

#include "widgets/accessible_value.h"
#include "widgets/picture_widget.h"
#include "widgets/time_edit.h"
#include "widgets/value_label.h"

#include <QLabel>
#include <QWidget>

namespace quavix {

namespace {

// A dynamic property, so a widget can be given a role without a subclass. The factory and role()
// read the same key.
const char *const RoleProperty = "quavixAccessibleRole";

// Qt owns the interface returned. The first matching type wins, subclasses included. A widget of
// another type needs its role property set by the time Qt asks here, or it gets no
// AccessibleControl.
QAccessibleInterface *controlFactory(const QString &className, QObject *object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    // Valid only after the isWidgetType() test above.
    auto *widget = static_cast<QWidget *>(object);
    if (qobject_cast<PictureWidget *>(widget))
        return new AccessibleControl(widget, QAccessible::Graphic);
    if (qobject_cast<ValueLabel *>(widget))
        return new AccessibleControl(widget, QAccessible::StaticText);
    // A time box is read and set as a value, a spin box's, not as the text typed into it.
    if (qobject_cast<TimeEdit *>(widget))
        return new AccessibleControl(widget, QAccessible::SpinBox);
    // Any other widget given a role of its own (the main window is a window, not a plain client).
    if (widget->property(RoleProperty).isValid() &&
        className == QLatin1String(widget->metaObject()->className()))
        return new AccessibleControl(widget, QAccessible::Client);
    // Null lets Qt go on to other factories and to the base classes' names; comparing className
    // above limits the role match to the widget's own class.
    return nullptr;
}

} // namespace

void setAccessibleRole(QWidget *widget, QAccessible::Role role) {
    widget->setProperty(RoleProperty, int(role));
}

AccessibleControl::AccessibleControl(QWidget *widget, QAccessible::Role defaultRole)
    : QAccessibleWidget(widget, defaultRole), m_defaultRole(defaultRole) {
}

AccessibleValue *AccessibleControl::accessibleValue() const {
    return AccessibleValue::of(widget());
}

// A given role comes first, then one derived from the value, then the default: a PictureWidget
// with an adjustable value is a slider, not a graphic.
QAccessible::Role AccessibleControl::role() const {
    const QVariant given = widget()->property(RoleProperty);
    if (given.isValid())
        return QAccessible::Role(given.toInt());
    if (const AccessibleValue *value = accessibleValue())
        return value->adjustable() ? QAccessible::Slider : QAccessible::ProgressBar;
    return m_defaultRole;
}

QString AccessibleControl::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        if (const AccessibleValue *value = accessibleValue())
            return value->text();
        if (const auto *label = qobject_cast<const QLabel *>(widget()))
            return label->text();
    }
    if (t == QAccessible::Name) {
        const QString name = QAccessibleWidget::text(t);
        if (!name.isEmpty())
            return name;
        // A label says its text, as Qt's own labels do.
        if (const auto *label = qobject_cast<const QLabel *>(widget()))
            return label->text();
        return name;
    }
    if (t == QAccessible::Description) {
        // A hint that only repeats the name says nothing more.
        const QString description = QAccessibleWidget::text(t);
        // Compares with this class's own name text, so a label without a set name is compared by
        // the text it shows.
        return description == text(QAccessible::Name) ? QString() : description;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleControl::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    // Matches role(): a value that cannot be adjusted is a progress bar unless a role was given,
    // and is marked read-only either way.
    if (const AccessibleValue *value = accessibleValue(); value && !value->adjustable())
        s.readOnly = true;
    return s;
}

void *AccessibleControl::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters because the result is a void pointer: it must point at the value
    // interface's part of the object, not at its start. Without a value the base class answers, so
    // clients are not offered an empty range.
    if (type == QAccessible::ValueInterface && accessibleValue())
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QVariant AccessibleControl::currentValue() const {
    const AccessibleValue *value = accessibleValue();
    return value ? QVariant(value->value()) : QVariant();
}

// Clients may send any numeric type; the number is rounded to the nearest integer, 12.6 to 13. A
// variant that cannot convert, or a widget without a value, changes nothing.
void AccessibleControl::setCurrentValue(const QVariant &value) {
    if (AccessibleValue *v = accessibleValue(); v && value.canConvert<double>())
        v->setValue(qRound(value.toDouble()));
}

// Like the other value queries, returns an invalid QVariant when the widget has no value, which
// differs from a real 0.
QVariant AccessibleControl::maximumValue() const {
    const AccessibleValue *value = accessibleValue();
    return value ? QVariant(value->maximum()) : QVariant();
}

QVariant AccessibleControl::minimumValue() const {
    const AccessibleValue *value = accessibleValue();
    return value ? QVariant(value->minimum()) : QVariant();
}

QVariant AccessibleControl::minimumStepSize() const {
    const AccessibleValue *value = accessibleValue();
    return value ? QVariant(value->step()) : QVariant();
}

void installAccessibleControls() {
    // The static's initialiser runs once, so repeated calls install nothing more. Call this before
    // widgets are first queried, as Qt keeps the interfaces it has already made.
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    (void)installed;
}

} // namespace quavix
