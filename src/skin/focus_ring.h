// The skin's focus mark: a ring drawn around whichever control of a window has the keyboard focus,
// outside the control so that even a small handle stays visible inside it. It lies above every other
// control of the window, lets the mouse through and follows the control as it moves, resizes or
// hides. A dark ring with a white one inside shows on every colour of the skin; both are drawn in
// logical pixels, so a screen at 2x gets them twice as many device pixels wide.
#pragma once

#include <QPointer>
#include <QWidget>

namespace quavix::skin {

class FocusRing : public QWidget {
    Q_OBJECT
  public:
    // Colours and widths of the mark.
    static constexpr QRgb OuterColour = 0xFF003E8A;
    static constexpr QRgb InnerColour = 0xFFFFFFFF;
    static constexpr int OuterWidth = 2;
    static constexpr int InnerWidth = 1;
    // How far the ring lies outside the control.
    static constexpr int Margin = OuterWidth + InnerWidth;

    // window: the top-level widget whose controls it marks; the ring is its child.
    explicit FocusRing(QWidget *window);

    // The control marked now, or none.
    [[nodiscard]] QWidget *target() const { return m_target; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void focusMoved(QWidget *now);
    void follow();

    QPointer<QWidget> m_target;
};

} // namespace quavix::skin
