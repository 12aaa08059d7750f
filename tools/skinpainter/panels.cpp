// The window background, the overlay panels, icons and the progress-bar pictures.
#include "painting.h"
#include "pictures.h"

#include <QFontMetricsF>

#include <cmath>

using namespace paint;

namespace {

// Used for the page and for the lower end of the header gradient, so no seam shows where the
// header stops at y 54.
const QColor Cream = rgb("#FFFBF0");

// `blur` and `alpha` concern the shadow alone. The shadow goes first because it also tints the
// area under the body. It reaches `blur` pixels sideways and 1.5 more at the bottom, so the
// picture needs a margin around `r`.
void card(QPainter &p, const QRectF &r, qreal radius, const QColor &fill, const QColor &edge, int blur,
          int alpha) {
    const QPainterPath body = rounded(r, radius);
    shadow(p, body, blur, 1.5, rgb("#4A3B22", alpha));
    p.fillPath(body, fill);
    // Moving the outline in by half a pixel puts the one-pixel line on whole pixels inside the
    // body, and the radius shrinks by the same amount to keep the corners parallel.
    stroke(p, rounded(r.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5), edge);
}

// A quiet waveform silhouette: mirrored bars whose heights follow a few slow waves.
void waveSilhouette(QPainter &p, const QRectF &r, const QColor &colour, qreal step) {
    const qreal mid = r.center().y();
    // The test keeps the last two-pixel bar inside `r`: width 400 and step 4 give 100 bars, the
    // last one starting 396 from the left. `step` must be positive or the loop would not end.
    for (qreal x = r.left(); x + 2 <= r.right(); x += step) {
        const qreal t = (x - r.left()) / r.width();
        // Rises from 0.35 at the left end to 1 in the middle and falls again. `t` stays between 0
        // and 1, so the sine is not negative and the fractional power is defined.
        const qreal envelope = 0.35 + 0.65 * std::pow(std::sin(M_PI * t), 0.6);
        // The factors bound this between 0.1 and 1.0, so a bar always has some height and never
        // leaves `r`. The two frequencies are unrelated enough to hide a regular pattern.
        const qreal wobble = 0.55 + 0.25 * std::sin(t * 41.0) + 0.2 * std::sin(t * 97.0 + 1.3);
        const qreal h = r.height() / 2 * envelope * wobble;
        p.fillRect(QRectF(x, mid - h, 2, 2 * h), colour);
    }
}

// Paints in layers at fixed coordinates for a 700 x 470 picture, so the order matters: each part
// covers what lies beneath it. Moving a part here does not move whatever the window places on top.
void mainBackground(QPainter &p) {
    p.fillRect(QRectF(0, 0, 700, 470), Cream);

    // Header: white fading into the cream, a blue line along the very top.
    QLinearGradient header(0, 0, 0, 54);
    header.setColorAt(0, rgb("#FFFFFF"));
    header.setColorAt(1, Cream);
    p.fillRect(QRectF(0, 0, 700, 54), header);
    QLinearGradient accent(0, 0, 700, 0);
    accent.setColorAt(0, rgb("#0B4FA5"));
    accent.setColorAt(0.5, rgb("#3A8BE2"));
    accent.setColorAt(1, rgb("#0B4FA5"));
    p.fillRect(QRectF(0, 0, 700, 3), accent);

    // Program name, ending where the version label (at 367, 14) begins.
    const QFont nameFont = font(20, true);
    const QFontMetricsF nm(nameFont);
    const QString name = QStringLiteral("Quavix");
    const qreal nameRight = 362, baseline = 27;
    // Measures the text and sets it right-aligned. With an advance of 90 the name would start at
    // 272 and the icon would cover 244 to 267, leaving a gap of 5.
    const qreal nameLeft = nameRight - nm.horizontalAdvance(name);
    // At 23 pixels drawAppIcon() leaves out its shadow, which it draws from a width of 64 up.
    drawAppIcon(p, QRectF(nameLeft - 28, 8, 23, 23));
    p.setFont(nameFont);
    p.setPen(rgb("#0B3F86"));
    p.drawText(QPointF(nameLeft, baseline), name);

    // The box behind the source path, level with the Add File button.
    const QPainterPath pathBox = rounded(QRectF(170.5, 57.5, 491, 24), 4);
    p.fillPath(pathBox, rgb("#FFFFFF"));
    p.fillRect(QRectF(172, 58.5, 488, 1), rgb("#F1ECE2"));
    stroke(p, pathBox, rgb("#DDD3C2"));

    // The card that holds player, waveform and segment.
    card(p, QRectF(26, 98, 648, 283), 10, rgb("#FFFFFF"), rgb("#ECE3D3"), 3, 30);

    // Player column, centred on x 120: artwork, time display, transport tray.
    const QRectF art(52, 111, 136, 136);
    const QPainterPath artPath = rounded(art, 10);
    fillVertical(p, artPath, rgb("#2A5CA0"), rgb("#0F2A52"));
    p.save();
    // The largest ring has a radius of 22 + 5 * 11 = 77, more than the 68 from the centre to the
    // edge. The clip cuts rings and glow at the rounded artwork, and restore() lifts it before the
    // bell is drawn.
    p.setClipPath(artPath);
    const QPointF c = art.center();
    for (int i = 0; i < 6; ++i) {
        const qreal radius = 22 + i * 11;
        // The alpha falls from 26 for the inner ring to 11 for the outer one and must stay above
        // zero if rings are added.
        p.setPen(QPen(rgb("#FFFFFF", 26 - i * 3), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, radius, radius);
    }
    QRadialGradient glow(c, 60);
    glow.setColorAt(0, rgb("#6FB0FF", 70));
    // Same colour with alpha 0, so the glow fades without a change of hue and leaves the rest of
    // the square untouched.
    glow.setColorAt(1, rgb("#6FB0FF", 0));
    p.fillRect(art, glow);
    p.restore();
    bell(p, QRectF(c.x() - 24, c.y() - 27, 48, 54), rgb("#FFFFFF", 235));
    p.save();
    p.setPen(QPen(rgb("#FFC54F"), 3.0, Qt::SolidLine, Qt::RoundCap));
    // drawArc() takes sixteenths of a degree, positive counter-clockwise. This sweep goes from 55
    // to -55 degrees and bulges right; the arcs starting at 125 and 130 degrees are the mirror
    // images on the left, with boxes mirrored about the centre.
    p.drawArc(QRectF(c.x() + 14, c.y() - 22, 18, 30), 55 * 16, -110 * 16);
    p.drawArc(QRectF(c.x() + 18, c.y() - 32, 26, 46), 50 * 16, -100 * 16);
    p.drawArc(QRectF(c.x() - 32, c.y() - 22, 18, 30), 125 * 16, 110 * 16);
    p.drawArc(QRectF(c.x() - 44, c.y() - 32, 26, 46), 130 * 16, 100 * 16);
    p.restore();

    const QPainterPath lcd = rounded(QRectF(82, 253, 76, 28), 6);
    fillVertical(p, lcd, rgb("#2E3948"), rgb("#1C232D"));
    stroke(p, rounded(QRectF(82.5, 253.5, 75, 27), 5.5), rgb("#151B22"));
    p.fillRect(QRectF(88, 279.5, 64, 1), rgb("#FFFFFF", 30));

    // A radius of half the height (49 / 2) makes the ends full half circles.
    const QPainterPath tray = rounded(QRectF(72.5, 318.5, 94, 49), 24.5);
    p.fillPath(tray, rgb("#F5F0E6"));
    stroke(p, tray, rgb("#E8DFCF"));

    // Where the waveform appears once a file is loaded.
    const QPainterPath wave = rounded(QRectF(194.5, 111.5, 439, 195), 8);
    fillVertical(p, wave, rgb("#F8F5EE"), rgb("#F2EDE3"));
    // Centred on (414, 209), the middle of the frame, so the thin line drawn next runs along the
    // axis of the bars.
    waveSilhouette(p, QRectF(214, 141, 400, 136), rgb("#E7DFD0"), 4);
    p.fillRect(QRectF(206, 209, 416, 1), rgb("#E2D9C8"));
    stroke(p, wave, rgb("#E6DDCC"));

    // The track under the selection bar.
    const QPainterPath groove = rounded(QRectF(204, 328, 422, 6), 3);
    p.fillPath(groove, rgb("#E4DDD0"));
    p.fillRect(QRectF(206, 328, 418, 1), rgb("#D2C8B7"));

    // A dash between start and end time.
    p.fillRect(QRectF(397, 354, 12, 1.5), rgb("#A89F91"));

    // The output box: the edit and the folder button sit inside one frame.
    const QPainterPath box = rounded(QRectF(54.5, 417.5, 412, 23), 4);
    shadow(p, box, 2, 1.0, rgb("#5A4A30", 25));
    p.fillPath(box, rgb("#FFFFFF"));
    stroke(p, box, rgb("#CDC3B1"));
    bell(p, QRectF(35, 420, 13, 16), rgb("#8A96A6"));

    // The window's own edge, inside the rounded region.
    stroke(p, rounded(QRectF(0.5, 0.5, 699, 469), 10), rgb("#CBC1B2"));
}

// Paints a full plate first and then cuts the opening out of it, which leaves a rim 8 wide at the
// sides and 2 high at top and bottom.
void coverFrame(QPainter &p) {
    // A dark bezel around the waveform panel (which covers 8,2 .. 432,194).
    const QPainterPath outer = rounded(QRectF(0, 0, 440, 196), 8);
    fillVertical(p, outer, rgb("#5E6773"), rgb("#3A414B"));
    stroke(p, rounded(QRectF(0.5, 0.5, 439, 195), 7.5), rgb("#2B3139"));
    stroke(p, rounded(QRectF(1.5, 1.5, 437, 193), 6.5), rgb("#FFFFFF", 40));
    // Clear mode erases to full transparency whatever the colour, which needs a picture with
    // alpha. The mode stays set, so anything painted after the opening would erase too.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(QRectF(8, 2, 424, 192), Qt::transparent);
}

void timeFrame(QPainter &p) {
    // White time box; the step buttons close it on the right.
    const QRectF r(0.5, 0.5, 69, 20);
    // Just the two left corners are rounded; the right side stays square to meet its neighbour.
    const QPainterPath body = roundedCorners(r, 3.5, true, false, false, true);
    fillVertical(p, body, rgb("#FFFFFF"), rgb("#FAF8F4"));
    p.fillRect(QRectF(2, 1.5, 66, 1), rgb("#EEF0F3"));
    // An open path from the top right around the left side to the bottom right. It is not closed,
    // so stroke() draws no line on the right edge.
    QPainterPath edge;
    edge.moveTo(69.5, 0.5);
    edge.lineTo(4, 0.5);
    edge.quadTo(0.5, 0.5, 0.5, 4);
    edge.lineTo(0.5, 17);
    edge.quadTo(0.5, 20.5, 4, 20.5);
    edge.lineTo(69.5, 20.5);
    stroke(p, edge, rgb("#A9B5C3"));
}

// Nothing varies from left to right, so the bar can be repeated or stretched sideways without a
// visible seam. The lightest row at the top is the translucent white line laid over the gradient.
void glossyBar(QPainter &p, QSizeF size, const QColor &light, const QColor &mid, const QColor &dark) {
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, light);
    g.setColorAt(0.45, mid);
    g.setColorAt(1, dark);
    p.fillRect(QRectF(QPointF(0, 0), size), g);
    p.fillRect(QRectF(0, 0, size.width(), 1), rgb("#FFFFFF", 90));
}

void cutPanel(QPainter &p) {
    const QRectF body(3, 2, 432, 222);
    card(p, body, 9, rgb("#FFFFFF"), rgb("#D9D0C0"), 3, 60);
    // Uses the left, top, width and radius of the card, so both shapes share the same upper
    // corners. The dark line below fills the last row of the head, 39 to 40.
    const QPainterPath head = roundedCorners(QRectF(3, 2, 432, 38), 9, true, true, false, false);
    fillVertical(p, head, rgb("#2E73C6"), rgb("#0F4C9A"));
    p.fillRect(QRectF(3, 39, 432, 1), rgb("#0B3F86"));
    // Runs from 12 to 426, which is 9 in from each side of the card, so it stays clear of the
    // rounded corners.
    p.fillRect(QRectF(12, 3, 414, 1), rgb("#FFFFFF", 60));
    musicNote(p, QRectF(17, 57, 13, 13), rgb("#8A96A6"));
    bell(p, QRectF(17, 108, 12, 15), rgb("#8A96A6"));
    p.fillRect(QRectF(20, 158.5, 398, 1), rgb("#F0EADF"));
}

void finishPanel(QPainter &p) {
    const QRectF body(3, 2, 412, 222);
    card(p, body, 9, rgb("#FFFFFF"), rgb("#D9D0C0"), 3, 60);
    QLinearGradient accent(3, 0, 415, 0);
    accent.setColorAt(0, rgb("#0B4FA5"));
    accent.setColorAt(0.5, rgb("#3A8BE2"));
    accent.setColorAt(1, rgb("#0B4FA5"));
    p.fillPath(roundedCorners(QRectF(3, 2, 412, 6), 5, true, true, false, false), accent);
    // Inset by half a pixel with radius 8.5, matching the outline that card() draws, so the foot
    // follows the lower corners.
    const QPainterPath foot = roundedCorners(QRectF(3.5, 140, 411, 83.5), 8.5, false, false, true, true);
    p.fillPath(foot, rgb("#FBF7EF"));
    p.fillRect(QRectF(4, 140, 410, 1), rgb("#EEE6D7"));
}

// The halo, disc and gloss share one layout for both results; `success` selects the colours and
// the mark. The halo spans 10 to 84 across and 1 to 75 down, which fits the 94 x 78 picture.
void resultIcon(QPainter &p, bool success) {
    const QPointF c(47, 38);
    QPainterPath halo;
    halo.addEllipse(c, 37, 37);
    p.fillPath(halo, success ? rgb("#3FB462", 30) : rgb("#E0483C", 30));
    QPainterPath disc;
    disc.addEllipse(c, 31, 31);
    shadow(p, disc, 2, 1.5, rgb("#203020", 60));
    if (success)
        fillVertical(p, disc, rgb("#5FD07C"), rgb("#1F8C45"));
    else
        fillVertical(p, disc, rgb("#F47A6E"), rgb("#C2342A"));
    // A square of 61 with radius 30.5 is a circle. Its one-pixel line ends at 31 from the centre,
    // exactly on the rim of the disc.
    stroke(p, rounded(QRectF(c.x() - 30.5, c.y() - 30.5, 61, 61), 30.5),
           success ? rgb("#1A7A3B") : rgb("#A72B22"));
    QPainterPath gloss;
    gloss.addEllipse(QRectF(c.x() - 20, c.y() - 28, 40, 24));
    // The gloss fades to nothing at its lower end and is painted before the mark, so the mark
    // stays pure white.
    fillVertical(p, gloss, rgb("#FFFFFF", 80), rgb("#FFFFFF", 0));
    if (success)
        checkMark(p, QRectF(c.x() - 15, c.y() - 11, 30, 22), Qt::white, 6.5);
    else
        crossMark(p, QRectF(c.x() - 12, c.y() - 12, 24, 24), Qt::white, 6.5);
}

} // namespace

void drawAppIcon(QPainter &p, const QRectF &r) {
    // Blue tile with a white bell ringing in amber.
    p.save();
    p.translate(r.topLeft());
    // Everything below is in units of a 256 square, pen width included: at 23 pixels the 13 unit
    // arcs are about 1.2 pixels wide.
    p.scale(r.width() / 256.0, r.height() / 256.0);
    const QPainterPath tile = rounded(QRectF(8, 8, 240, 240), 54);
    // At small sizes the shadow would be a fraction of a pixel: 6 units at 23 pixels are about
    // 0.5. The test uses logical width, so 1x and 2x decide alike.
    if (r.width() >= 64)
        shadow(p, tile, 6, 3, rgb("#0A2040", 70));
    QLinearGradient g(0, 8, 0, 248);
    g.setColorAt(0, rgb("#4A98EC"));
    g.setColorAt(1, rgb("#0C3F8C"));
    p.fillPath(tile, g);
    QPainterPath gloss = rounded(QRectF(8, 8, 240, 120), 54);
    fillVertical(p, gloss.intersected(tile), rgb("#FFFFFF", 50), rgb("#FFFFFF", 0));
    // 112 x 126 is 7 times the 16 x 18 design box of bell(), so the bell is not distorted, and its
    // centre lies at x 128.
    bell(p, QRectF(72, 58, 112, 126), rgb("#FFFFFF"));
    p.setPen(QPen(rgb("#FFC54F"), 13, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(162, 66, 44, 76), 55 * 16, -110 * 16);
    p.drawArc(QRectF(50, 66, 44, 76), 125 * 16, 110 * 16);
    p.restore();
}

// Lists the recipes that main() draws. Each name becomes the file name, and drawing happens later
// through the stored function, so that function must not refer to locals of this one.
std::vector<PictureRecipe> panelPictures() {
    std::vector<PictureRecipe> out;
    out.push_back({QStringLiteral("img_main"), {700, 470}, true, mainBackground});
    out.push_back({QStringLiteral("img_cover"), {440, 196}, true, coverFrame});
    out.push_back({QStringLiteral("img_timeframe"), {69, 21}, true, timeFrame});
    out.push_back({QStringLiteral("img_playbar"), {18, 10}, true, [](QPainter &p) {
                       glossyBar(p, {18, 10}, rgb("#86BDF3"), rgb("#3B87DD"), rgb("#1C5DB2"));
                   }});
    out.push_back({QStringLiteral("img_slip"), {1, 6}, true, [](QPainter &p) {
                       p.fillRect(QRectF(0, 0, 1, 6), rgb("#E53935"));
                   }});
    out.push_back({QStringLiteral("img_cut"), {438, 228}, true, cutPanel});
    // Has the size of the fill picture below, so the two line up. Dark at the top and lighter
    // below, the track looks sunken.
    out.push_back({QStringLiteral("img_cut_track"), {18, 10}, true, [](QPainter &p) {
                       QLinearGradient g(0, 0, 0, 10);
                       g.setColorAt(0, rgb("#DDD6C9"));
                       g.setColorAt(1, rgb("#EEE9E0"));
                       p.fillRect(QRectF(0, 0, 18, 10), g);
                       p.fillRect(QRectF(0, 0, 18, 1), rgb("#CBC1AF"));
                   }});
    out.push_back({QStringLiteral("img_cut_fill"), {18, 10}, true, [](QPainter &p) {
                       glossyBar(p, {18, 10}, rgb("#86BDF3"), rgb("#3B87DD"), rgb("#1C5DB2"));
                   }});
    out.push_back({QStringLiteral("img_finish"), {418, 228}, true, finishPanel});
    out.push_back({QStringLiteral("img_success"), {94, 78}, true, [](QPainter &p) { resultIcon(p, true); }});
    out.push_back({QStringLiteral("img_fail"), {94, 78}, true, [](QPainter &p) { resultIcon(p, false); }});

    // Progress bar pictures: one bar per scheme (no alpha), the black scheme's background.
    struct Bar {
        // The pointers refer to string literals, which live as long as the program, so copies of a
        // Bar stay valid.
        const char *name, *light, *mid, *dark;
    };
    for (const Bar &b :
         {Bar{"bar_red", "#F6A79F", "#E5574A", "#BF3427"}, Bar{"bar_green", "#A3E3A8", "#4FBF5C", "#2B963B"},
          Bar{"bar_blue", "#8EC4F5", "#4A94E6", "#2169C4"},
          Bar{"bar_yellow", "#FFE596", "#FFC53D", "#E39B0B"},
          Bar{"bar_black", "#A0A0A0", "#5C5C5C", "#303030"}}) {
        // `b` is captured by copy because the list of schemes is gone by the time the recipe is
        // drawn. The `false` gives an opaque file.
        out.push_back({QString::fromLatin1(b.name), {18, 11}, false, [b](QPainter &p) {
                           glossyBar(p, {18, 11}, rgb(b.light), rgb(b.mid), rgb(b.dark));
                       }});
    }
    out.push_back({QStringLiteral("bar_bottom_black"), {10, 15}, true, [](QPainter &p) {
                       QLinearGradient g(0, 0, 0, 15);
                       // Black with an alpha rising from 50 to 100 darkens whatever lies behind
                       // it, more towards the bottom.
                       g.setColorAt(0, rgb("#000000", 50));
                       g.setColorAt(1, rgb("#000000", 100));
                       p.fillRect(QRectF(0, 0, 10, 15), g);
                   }});

    // Small pictures of the edit colour list, styles 2 .. 5.
    out.push_back({QStringLiteral("menu_pic2"), {12, 12}, true, [](QPainter &p) {
                       // One pixel down centres the 10 high folder in the 12 high picture; the
                       // bell and the house are shifted sideways for the same reason.
                       folder(p, QRectF(0, 1, 12, 10), rgb("#E3A93A"), rgb("#F8CB5C"), rgb("#BF8A22"));
                   }});
    out.push_back({QStringLiteral("menu_pic3"), {12, 12}, true, [](QPainter &p) {
                       musicNote(p, QRectF(0, 0, 12, 12), rgb("#1A62BE"));
                   }});
    out.push_back({QStringLiteral("menu_pic4"), {12, 12}, true, [](QPainter &p) {
                       bell(p, QRectF(1, 0, 10, 12), rgb("#1A62BE"));
                   }});
    out.push_back({QStringLiteral("menu_pic5"), {12, 12}, true, [](QPainter &p) {
                       house(p, QRectF(1, 0, 10, 12), rgb("#1A62BE"), rgb("#5C9BE3"), rgb("#FFFFFF"));
                   }});

    // The final `false` is the `twin` field: main() then writes the 256 x 256 icon once, without
    // an @2x file.
    out.push_back({QStringLiteral("quavix"),
                   {256, 256},
                   true,
                   [](QPainter &p) { drawAppIcon(p, QRectF(0, 0, 256, 256)); },
                   false});
    return out;
}
