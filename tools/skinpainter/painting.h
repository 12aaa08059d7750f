#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

// Drawing helpers of the skin painter. All coordinates are logical pixels; the painter is already
// scaled for the 2x pictures.
namespace paint {

QColor rgb(const char *hex, int alpha = 255);
QColor mix(const QColor &a, const QColor &b, qreal t);

// The font of drawn texts: a family present on every build machine, so the pictures come out alike.
QFont font(int pixels, bool bold);

QPainterPath rounded(const QRectF &r, qreal radius);
// Rounded only at the chosen corners.
QPainterPath roundedCorners(const QRectF &r, qreal radius, bool topLeft, bool topRight, bool bottomRight,
                            bool bottomLeft);

// Fills `path` with a vertical gradient from `top` to `bottom`.
void fillVertical(QPainter &p, const QPainterPath &path, const QColor &top, const QColor &bottom);
void fillVertical(QPainter &p, const QPainterPath &path, const QGradientStops &stops);
// Strokes `path` with a one-pixel line (half-pixel aligned shapes stay crisp).
void stroke(QPainter &p, const QPainterPath &path, const QColor &colour, qreal width = 1.0);
// A soft shadow of `path`, `blur` pixels wide, moved down by `dy`.
void shadow(QPainter &p, const QPainterPath &path, int blur, qreal dy, const QColor &colour);

// Glyphs, drawn filled into `r`.
void playTriangle(QPainter &p, const QRectF &r, const QColor &colour);
void pauseBars(QPainter &p, const QRectF &r, const QColor &colour);
void stopSquare(QPainter &p, const QRectF &r, const QColor &colour);
void skipTriangles(QPainter &p, const QRectF &r, const QColor &colour, bool forward);
void arrowTriangle(QPainter &p, const QRectF &r, const QColor &colour, bool up);
void musicNote(QPainter &p, const QRectF &r, const QColor &colour);
void bell(QPainter &p, const QRectF &r, const QColor &colour);
void house(QPainter &p, const QRectF &r, const QColor &roof, const QColor &wall, const QColor &door);
void folder(QPainter &p, const QRectF &r, const QColor &back, const QColor &front, const QColor &edge);
void openFolder(QPainter &p, const QRectF &r, const QColor &back, const QColor &front, const QColor &edge);
void checkMark(QPainter &p, const QRectF &r, const QColor &colour, qreal width);
void crossMark(QPainter &p, const QRectF &r, const QColor &colour, qreal width);
void plusMark(QPainter &p, const QPointF &centre, qreal size, const QColor &colour, const QColor &ring);

} // namespace paint
