// What a screen reader learns of the skinned controls, given once for each kind of control: an image
// button is a push button (a slider when a value is attached to it, such as a selection handle)
// whose name is its accessible name, else its caption, else its hint; it is disabled while it cannot
// be clicked and offers the press action while it can. A progress bar is a progress bar whose
// value is its percentage.
#pragma once

#include "widgets/accessible_control.h"

class TRdVclImageButton;

namespace quavix::skin {

class ImageButtonAccessible : public AccessibleControl {
  public:
    explicit ImageButtonAccessible(TRdVclImageButton *button);

    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QAccessible::State state() const override;
    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString &actionName) const override;

  private:
    [[nodiscard]] TRdVclImageButton *button() const;
};

// Installs, once, the factory of the skinned controls' interfaces (and of the common controls').
void installSkinAccessibility();

} // namespace quavix::skin
