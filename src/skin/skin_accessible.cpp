#include "skin/skin_accessible.h"

#include "skin/rdvclimagebutton.h"
#include "skin/rdvclprocessbar.h"
#include "widgets/accessible_value.h"

#include <QMetaObject>
#include <QPointer>

namespace quavix::skin {

ImageButtonAccessible::ImageButtonAccessible(TRdVclImageButton *button)
    : AccessibleControl(button, QAccessible::Button) {
}

TRdVclImageButton *ImageButtonAccessible::button() const {
    return static_cast<TRdVclImageButton *>(widget());
}

QString ImageButtonAccessible::text(QAccessible::Text t) const {
    QString text = AccessibleControl::text(t);
    if (t == QAccessible::Name && text.isEmpty()) {
        text = button()->caption();
        if (text.isEmpty())
            text = button()->toolTip();
    }
    return text;
}

QAccessible::State ImageButtonAccessible::state() const {
    QAccessible::State s = AccessibleControl::state();
    // A button that cannot be clicked is told as disabled; the widget stays enabled for its hint.
    if (!button()->isClickable()) {
        s.disabled = true;
        s.focusable = false;
    }
    return s;
}

QStringList ImageButtonAccessible::actionNames() const {
    if (accessibleValue() || !button()->isClickable())
        return AccessibleControl::actionNames();
    return {pressAction()};
}

void ImageButtonAccessible::doAction(const QString &actionName) {
    if (actionName != pressAction() || accessibleValue()) {
        AccessibleControl::doAction(actionName);
        return;
    }
    // The press runs once the screen reader's request has been answered: a click may open a modal
    // dialog, which the screen reader must be free to read and drive.
    QMetaObject::invokeMethod(
        button(),
        [b = QPointer<TRdVclImageButton>(button())] {
            if (b)
                b->click();
        },
        Qt::QueuedConnection);
}

QStringList ImageButtonAccessible::keyBindingsForAction(const QString &actionName) const {
    if (actionName == pressAction() && !accessibleValue())
        return {QStringLiteral("Space")};
    return AccessibleControl::keyBindingsForAction(actionName);
}

namespace {

QAccessibleInterface *skinFactory(const QString &, QObject *object) {
    if (auto *button = qobject_cast<TRdVclImageButton *>(object))
        return new ImageButtonAccessible(button);
    if (auto *bar = qobject_cast<TRdVclProcessBar *>(object))
        return new AccessibleControl(bar, QAccessible::ProgressBar);
    return nullptr;
}

} // namespace

void installSkinAccessibility() {
    installAccessibleControls();
    static const bool installed = [] {
        QAccessible::installFactory(skinFactory);
        return true;
    }();
    (void)installed;
}

} // namespace quavix::skin
