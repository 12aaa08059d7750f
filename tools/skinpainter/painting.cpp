/*
 * Builds the shapes, gradients, shadows and glyphs from which the skin's pictures are composed.
 * Shape helpers return a path, which the fill, stroke and shadow helpers then paint. The more
 * detailed glyphs shift and scale the painter so that a fixed design box lands on the caller's
 * rectangle, which means a rectangle of other proportions stretches them. No state is kept between
 * calls, and a helper that changes the pen, brush or transform saves and restores the painter, so
 * the caller finds it as it was.
 */
#include "painting.h"

#include <QLinearGradient>
#include <QPainterPathStroker>

#include <cmath>

namespace paint {

// `alpha` runs from 0 to 255 and replaces any alpha given in the string itself.
QColor rgb(const char *hex, int alpha) {
    QColor c(QString::fromLatin1(hex));
    c.setAlpha(alpha);
    return c;
}

QColor mix(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QFont font(int pixels, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    // Without hinting the letters are not fitted to the pixel grid, so they keep the same
    // proportions at 1x and 2x.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPainterPath rounded(const QRectF &r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Walks clockwise from the top left corner. Each arc or corner point is joined to the previous one
// by a straight line that arcTo() or lineTo() adds itself, and closing the path draws the left
// side. The radius is not limited, so twice the radius must fit into both sides of `r`.
QPainterPath roundedCorners(const QRectF &r, qreal radius, bool topLeft, bool topRight, bool bottomRight,
                            bool bottomLeft) {
    const qreal d = radius * 2;
    QPainterPath path;
    if (topLeft) {
        path.moveTo(r.left(), r.top() + radius);
        // Qt counts angles counter-clockwise from three o'clock, so 180 with a sweep of -90 runs
        // from the left edge up to the top edge. With `r` at 0,0 and radius 5 that is from (0, 5)
        // to (5, 0).
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    } else {
        path.moveTo(r.topLeft());
    }
    if (topRight)
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    else
        path.lineTo(r.topRight());
    if (bottomRight)
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    else
        path.lineTo(r.bottomRight());
    if (bottomLeft)
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    else
        path.lineTo(r.bottomLeft());
    path.closeSubpath();
    return path;
}

void fillVertical(QPainter &p, const QPainterPath &path, const QColor &top, const QColor &bottom) {
    fillVertical(p, path, QGradientStops{{0.0, top}, {1.0, bottom}});
}

void fillVertical(QPainter &p, const QPainterPath &path, const QGradientStops &stops) {
    // The gradient spans the bounding box of the whole path, so stop 0 lies at its highest point
    // and stop 1 at its lowest, whatever the shape.
    const QRectF b = path.boundingRect();
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setStops(stops);
    p.fillPath(path, g);
}

void stroke(QPainter &p, const QPainterPath &path, const QColor &colour, qreal width) {
    p.save();
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the path, half its width on each side: a line at x 0.5 with width 1
    // covers exactly 0 to 1.
    p.setPen(QPen(colour, width));
    p.drawPath(path);
    p.restore();
}

// Also paints the area under `path` itself, so it must come before the body is filled. A `blur` of
// 0 paints nothing.
void shadow(QPainter &p, const QPainterPath &path, int blur, qreal dy, const QColor &colour) {
    p.save();
    p.translate(0, dy);
    p.setPen(Qt::NoPen);
    // Rings of growing width and falling strength approximate a blur.
    for (int i = blur; i >= 1; --i) {
        QPainterPathStroker stroker;
        // The stroke reaches i pixels outwards. With blur 3 the widths are 6, 4 and 2: a point 2.5
        // pixels outside gets one layer, a point 0.5 outside gets all three.
        stroker.setWidth(2.0 * i);
        stroker.setJoinStyle(Qt::RoundJoin);
        QColor c = colour;
        // Each layer has 1/blur of the strength, so the stacked layers stay just below the alpha
        // of `colour`.
        c.setAlphaF(float(colour.alphaF() / blur));
        p.fillPath(stroker.createStroke(path).united(path), c);
    }
    p.restore();
}

void playTriangle(QPainter &p, const QRectF &r, const QColor &colour) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right(), r.center().y());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    // Slightly rounded corners read better at small sizes.
    QPainterPathStroker stroker;
    // Half of this width lies outside the triangle, so the glyph reaches up to 0.6 beyond `r`.
    stroker.setWidth(1.2);
    stroker.setJoinStyle(Qt::RoundJoin);
    p.fillPath(path.united(stroker.createStroke(path)), colour);
}

void pauseBars(QPainter &p, const QRectF &r, const QColor &colour) {
    // Two bars of 36 % leave a gap of 28 %: for a width of 10 the bars are 3.6 wide and 2.8 apart.
    const qreal bar = r.width() * 0.36;
    p.fillPath(rounded(QRectF(r.left(), r.top(), bar, r.height()), 1.2), colour);
    p.fillPath(rounded(QRectF(r.right() - bar, r.top(), bar, r.height()), 1.2), colour);
}

void stopSquare(QPainter &p, const QRectF &r, const QColor &colour) {
    p.fillPath(rounded(r, 1.8), colour);
}

void skipTriangles(QPainter &p, const QRectF &r, const QColor &colour, bool forward) {
    const qreal half = r.width() / 2;
    for (int i = 0; i < 2; ++i) {
        QPainterPath path;
        // Each triangle takes one half of `r`, so the tip of one touches the base of the other.
        // For a width of 12 they cover 0 to 6 and 6 to 12.
        const qreal x0 = r.left() + i * half;
        if (forward) {
            path.moveTo(x0, r.top());
            path.lineTo(x0 + half, r.center().y());
            path.lineTo(x0, r.bottom());
        } else {
            path.moveTo(x0 + half, r.top());
            path.lineTo(x0, r.center().y());
            path.lineTo(x0 + half, r.bottom());
        }
        path.closeSubpath();
        p.fillPath(path, colour);
    }
}

void arrowTriangle(QPainter &p, const QRectF &r, const QColor &colour, bool up) {
    QPainterPath path;
    if (up) {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.bottom());
    } else {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.center().x(), r.bottom());
        path.lineTo(r.right(), r.top());
    }
    path.closeSubpath();
    p.fillPath(path, colour);
}

void musicNote(QPainter &p, const QRectF &r, const QColor &colour) {
    // Two beamed eighth notes, drawn in a 16 x 16 box scaled to `r`.
    p.save();
    // The shift comes before the scale, so the offset counts in the caller's units; the other way
    // round it would be scaled as well.
    p.translate(r.topLeft());
    p.scale(r.width() / 16.0, r.height() / 16.0);
    QPainterPath path;
    path.addEllipse(QRectF(0.6, 10.6, 5.6, 4.4));
    path.addEllipse(QRectF(9.2, 9.0, 5.6, 4.4));
    path.addRect(QRectF(4.7, 2.4, 1.5, 10.6));
    path.addRect(QRectF(13.3, 0.8, 1.5, 10.6));
    QPainterPath beam;
    beam.moveTo(4.7, 2.4);
    beam.lineTo(14.8, 0.8);
    beam.lineTo(14.8, 3.6);
    beam.lineTo(4.7, 5.2);
    beam.closeSubpath();
    path.addPath(beam);
    // Heads, stems and beam overlap. The default odd-even rule would leave holes there; with
    // winding, parts that all run clockwise add up to one solid shape.
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path, colour);
    p.restore();
}

void bell(QPainter &p, const QRectF &r, const QColor &colour) {
    // A hand bell with its clapper, drawn in a 16 x 18 box scaled to `r`.
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 16.0, r.height() / 18.0);
    QPainterPath body;
    // The outline is mirrored about x 8 and runs clockwise, the direction of addEllipse(). Run the
    // other way, it would cancel out the winding where the knob overlaps the crown.
    body.moveTo(8, 1.6);
    body.cubicTo(12.2, 1.6, 13.0, 5.0, 13.0, 8.2);
    body.cubicTo(13.0, 11.0, 13.6, 12.4, 15.2, 13.6);
    body.lineTo(15.2, 14.6);
    body.lineTo(0.8, 14.6);
    body.lineTo(0.8, 13.6);
    body.cubicTo(2.4, 12.4, 3.0, 11.0, 3.0, 8.2);
    body.cubicTo(3.0, 5.0, 3.8, 1.6, 8, 1.6);
    body.closeSubpath();
    body.addEllipse(QRectF(6.9, 0.0, 2.2, 2.2));
    body.addEllipse(QRectF(5.9, 14.6, 4.2, 3.2));
    body.setFillRule(Qt::WindingFill);
    p.fillPath(body, colour);
    p.restore();
}

void house(QPainter &p, const QRectF &r, const QColor &roof, const QColor &wall, const QColor &door) {
    // Drawn in a 12 x 15 box scaled to `r`.
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 12.0, r.height() / 15.0);
    QPainterPath walls;
    walls.addRect(QRectF(2.0, 6.5, 8.0, 7.5));
    p.fillPath(walls, wall);
    QPainterPath roofPath;
    // A bent band: along the outer edge over the ridge, then back along the inner edge.
    roofPath.moveTo(0.0, 7.4);
    roofPath.lineTo(6.0, 1.6);
    roofPath.lineTo(12.0, 7.4);
    roofPath.lineTo(10.6, 8.6);
    roofPath.lineTo(6.0, 4.2);
    roofPath.lineTo(1.4, 8.6);
    roofPath.closeSubpath();
    p.fillPath(roofPath, roof);
    p.fillRect(QRectF(8.2, 2.2, 1.6, 3.2), roof); // chimney
    // Ends at y 14 (9.6 + 4.4), level with the foot of the walls (6.5 + 7.5).
    p.fillPath(rounded(QRectF(4.8, 9.6, 2.4, 4.4), 0.5), door);
    p.restore();
}

void folder(QPainter &p, const QRectF &r, const QColor &back, const QColor &front, const QColor &edge) {
    // Drawn in a 16 x 13 box scaled to `r`.
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 16.0, r.height() / 13.0);
    QPainterPath tab;
    // The back sheet with its raised tab at the left. The front, painted later, hides all but its
    // upper part.
    tab.moveTo(0.5, 2.0);
    tab.quadTo(0.5, 0.5, 2.0, 0.5);
    tab.lineTo(5.6, 0.5);
    tab.lineTo(7.2, 2.2);
    tab.lineTo(14.0, 2.2);
    tab.quadTo(15.5, 2.2, 15.5, 3.7);
    tab.lineTo(15.5, 11.0);
    tab.lineTo(0.5, 11.0);
    tab.closeSubpath();
    p.fillPath(tab, back);
    const QPainterPath body = rounded(QRectF(0.5, 4.0, 15.0, 8.5), 1.3);
    fillVertical(p, body, front.lighter(108), front);
    // The pen is scaled with the box: in a 12 x 10 rectangle the 0.8 line comes out about 0.6
    // pixels wide.
    stroke(p, body, edge, 0.8);
    p.restore();
}

void openFolder(QPainter &p, const QRectF &r, const QColor &back, const QColor &front, const QColor &edge) {
    // Drawn in a 16 x 13 box scaled to `r`: the front flap tilts open.
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 16.0, r.height() / 13.0);
    QPainterPath tab;
    tab.moveTo(0.5, 2.0);
    tab.quadTo(0.5, 0.5, 2.0, 0.5);
    tab.lineTo(5.4, 0.5);
    tab.lineTo(7.0, 2.2);
    tab.lineTo(13.0, 2.2);
    tab.quadTo(14.2, 2.2, 14.2, 3.4);
    tab.lineTo(14.2, 5.0);
    // This slanted edge lies under the flap, so just the part left of and above the flap remains
    // visible.
    tab.lineTo(0.5, 12.5);
    tab.closeSubpath();
    p.fillPath(tab, back);
    QPainterPath flap;
    flap.moveTo(3.2, 5.2);
    flap.lineTo(15.6, 5.2);
    flap.lineTo(12.8, 12.5);
    flap.lineTo(0.5, 12.5);
    flap.closeSubpath();
    fillVertical(p, flap, front.lighter(110), front);
    stroke(p, flap, edge, 0.8);
    p.restore();
}

void checkMark(QPainter &p, const QRectF &r, const QColor &colour, qreal width) {
    QPainterPath path;
    // For a 30 x 22 rectangle the points are (0, 12.1), (11.4, 22) and (30, 0). The round caps and
    // joins reach half of `width` beyond `r`, so callers need to leave that margin.
    path.moveTo(r.left(), r.top() + r.height() * 0.55);
    path.lineTo(r.left() + r.width() * 0.38, r.bottom());
    path.lineTo(r.right(), r.top());
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

void crossMark(QPainter &p, const QRectF &r, const QColor &colour, qreal width) {
    p.save();
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
    p.restore();
}

// `ring` fills the whole disc, and the plus in `colour` is laid over it. The two bars cross in the
// middle, so a translucent `colour` would be stronger there.
void plusMark(QPainter &p, const QPointF &centre, qreal size, const QColor &colour, const QColor &ring) {
    const qreal radius = size / 2;
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    p.fillPath(disc, ring);
    // For size 20 the radius is 10, so the bars are 11.2 long and 3.4 thick.
    const qreal arm = radius * 0.56, thick = radius * 0.34;
    p.fillRect(QRectF(centre.x() - arm, centre.y() - thick / 2, 2 * arm, thick), colour);
    p.fillRect(QRectF(centre.x() - thick / 2, centre.y() - arm, thick, 2 * arm), colour);
}

} // namespace paint
