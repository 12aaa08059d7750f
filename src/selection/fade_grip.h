// A fade grip: the small handle at a top corner of the selection on the waveform, dragged inward to set
// a fade. It only draws itself, shows the hand cursor and reports the mouse; the fade grips' controller
// decides what a drag means.
#pragma once

#include <QWidget>

namespace quavix {

class FadeGrip : public QWidget {
    Q_OBJECT
  public:
    enum class Side { In, Out };
    static constexpr int Size = 11;

    FadeGrip(Side side, QWidget *parent);
    [[nodiscard]] Side side() const { return m_side; }

  Q_SIGNALS:
    // The pointer's x in the parent's coordinates.
    void pressed(int parentX);
    void dragged(int parentX);
    void released();
    void doubleClicked();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

  private:
    [[nodiscard]] int parentX(const QMouseEvent *event) const;

    Side m_side;
    bool m_held = false;
};

} // namespace quavix
