/*
 * Holds one image, paints it on request and passes mouse events on as signals, without calling
 * QWidget's own handlers.
 */
#include "widgets/picture_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace quavix {

PictureWidget::PictureWidget(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void PictureWidget::setPicture(const QImage &picture) {
    m_picture = picture;
    update();
}

void PictureWidget::setStretch(bool stretch) {
    m_stretch = stretch;
    update();
}

void PictureWidget::paintEvent(QPaintEvent *) {
    // Nothing is drawn without a picture, so what lies behind shows through.
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_stretch)
        p.drawImage(rect(), m_picture);
    else
        p.drawImage(QPoint(0, 0), m_picture);
}

void PictureWidget::mousePressEvent(QMouseEvent *event) {
    // The event belongs to Qt and lives just for this call, so listeners need a direct connection,
    // not a queued one.
    Q_EMIT mousePressed(event);
}
void PictureWidget::mouseMoveEvent(QMouseEvent *event) {
    Q_EMIT mouseMoved(event);
}
void PictureWidget::mouseReleaseEvent(QMouseEvent *event) {
    Q_EMIT mouseReleased(event);
}

} // namespace quavix
