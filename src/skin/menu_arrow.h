// The arrow part of a skinned image button that has a menu: a narrow strip at the button's right end,
// a child of the button, with a thin line setting it apart and a small downward arrow. A click on it
// emits clicked() (the button's own click is not run); it lightens while the mouse is over it, and is
// greyed and takes no click while its button cannot be clicked. It is no Tab stop: the keyboard opens
// the menu from the button. A screen reader finds it as a push button inside its button.
#pragma once

#include <QAbstractButton>

class TRdVclImageButton;

namespace quavix::skin {

class MenuArrow : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int Width = 20;
    // The gap left free at the button picture's right edge, top and bottom (the picture's frame).
    static constexpr int Inset = 2;

    explicit MenuArrow(TRdVclImageButton *button);

    // Sits at the right end of its button; called again when the button's size changes.
    void place();

  protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    [[nodiscard]] bool buttonClickable() const;

    TRdVclImageButton *m_button;
    bool m_hovered = false;
};

} // namespace quavix::skin
