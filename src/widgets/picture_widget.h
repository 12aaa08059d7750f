// A widget that shows one picture, as a form's image control does: at its natural size from the
// top-left corner, or stretched to the widget. Mouse presses are reported, so a picture can act
// as a drag handle or a bar.
#pragma once

#include <QImage>
#include <QWidget>

namespace quavix {

class PictureWidget : public QWidget {
    Q_OBJECT
  public:
    explicit PictureWidget(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    [[nodiscard]] const QImage &picture() const { return m_picture; }
    void setStretch(bool stretch);
    [[nodiscard]] bool stretch() const { return m_stretch; }

  Q_SIGNALS:
    void mousePressed(QMouseEvent *event);
    void mouseMoved(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    QImage m_picture;
    bool m_stretch = false;
};

} // namespace quavix
