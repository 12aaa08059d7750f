// The state pictures of the main window's buttons.
#include "painting.h"
#include "pictures.h"

using namespace paint;

namespace {

// Turns the look of each button into a list of picture recipes: a name, a size and a closure that
// paints one state. buttonPictures pairs each drawer with its base name and size, and addStates
// makes one recipe per look from the pair; nothing is painted while the list is built. The drawers
// share the helpers for light colours, glyph ink and the pressed shade, and paint from back to
// front: shadow, fill, shade or highlight, outline, glyph. They use fixed coordinates or
// proportions of the size, so a size in the list and the numbers in its drawer have to change
// together.
constexpr Look AllLooks[] = {Look::Normal, Look::MouseOn, Look::MouseDown, Look::Disabled};

// `top` and `bottom` are the ends of a vertical gradient over the body, `border` the colour of its
// outline.
struct Fill {
    QColor top, bottom, border;
};

// The light buttons: white with a cool grey edge, a blue tint under the pointer, pressed in.
Fill lightFill(Look look) {
    // Pressed runs the gradient the other way, darker at the top than at the bottom, which makes
    // the surface look sunk.
    switch (look) {
    case Look::Normal:
        return {rgb("#FFFFFF"), rgb("#E9EDF2"), rgb("#A9B5C3")};
    case Look::MouseOn:
        return {rgb("#F6FAFF"), rgb("#D8E8FA"), rgb("#6A98D0")};
    case Look::MouseDown:
        return {rgb("#CCDDF3"), rgb("#E2ECF9"), rgb("#4B7BB8")};
    case Look::Disabled:
        return {rgb("#F5F2EC"), rgb("#ECE7DE"), rgb("#D3CCBF")};
    }
    // Gives invalid colours for a value without a case. The switch has no default, so a compiler's
    // enum warning can still point out a Look added without colours here.
    return {};
}

// Lays a dark band along the top of a body, as if its upper rim threw a shadow into it. It goes on
// after the fill, which would otherwise cover it. The painter is saved and restored so that the
// clip does not cut off what the caller draws next.
void pressedShade(QPainter &p, const QPainterPath &body) {
    p.save();
    p.setClipPath(body);
    // The gradient spans the top 5 pixels whatever the height of the body: about half strength at
    // 2.5 pixels, nothing from 5 on, since a gradient keeps its last colour beyond its end.
    QLinearGradient g(body.boundingRect().topLeft(), body.boundingRect().topLeft() + QPointF(0, 5));
    g.setColorAt(0, rgb("#1F3F6A", 60));
    g.setColorAt(1, rgb("#1F3F6A", 0));
    p.fillRect(body.boundingRect(), g);
    p.restore();
}

// A light rounded button body in `r`, with a soft shadow below unless pressed or disabled.
void lightButton(QPainter &p, const QRectF &r, qreal radius, Look look) {
    // The highlight further down is inset by 1 with a radius 1 smaller, so its corners stay
    // parallel to the body's. The radius therefore has to be above 1; addButton passes 4, which
    // gives 3.
    const QPainterPath body = rounded(r, radius);
    if (look == Look::Normal || look == Look::MouseOn)
        shadow(p, body, 2, 1.0, rgb("#5A4A30", 40));
    const Fill f = lightFill(look);
    fillVertical(p, body, f.top, f.bottom);
    if (look == Look::MouseDown)
        pressedShade(p, body);
    else if (look != Look::Disabled)
        stroke(p, rounded(r.adjusted(1, 1, -1, -1), radius - 1), rgb("#FFFFFF", 170));
    // Stroked last, so that neither the fill nor the highlight covers the inner half of the line.
    stroke(p, body, f.border);
}

QColor glyphInk(Look look) {
    switch (look) {
    case Look::Normal:
        return rgb("#4A5B70");
    case Look::MouseOn:
        return rgb("#0B56B3");
    case Look::MouseDown:
        return rgb("#083F85");
    case Look::Disabled:
        return rgb("#C2BBAF");
    }
    return {};
}

// ---- window buttons, 14 x 15 ----

enum class WindowGlyph { Minimise, Maximise, Close };

// Normal and Disabled paint just the glyph; a plate appears under the pointer and when pressed.
// The close button's plate is red, and its ink turns white there to stay readable.
void windowButton(QPainter &p, WindowGlyph glyph, Look look) {
    const bool close = glyph == WindowGlyph::Close;
    // Edges on half pixels keep a one-pixel line on whole columns: the plate runs from x 0.5 to
    // 13.5, so such a line covers 0 to 14, the full width of the picture.
    const QPainterPath plate = rounded(QRectF(0.5, 0.5, 13, 14), 3);
    QColor ink = glyphInk(look);
    if (look == Look::MouseOn) {
        fillVertical(p, plate, close ? rgb("#EF6A5C") : rgb("#EEF4FC"),
                     close ? rgb("#D9402F") : rgb("#D9E6F6"));
        stroke(p, plate, close ? rgb("#C23526") : rgb("#9DBBE2"));
        if (close)
            ink = Qt::white;
    } else if (look == Look::MouseDown) {
        fillVertical(p, plate, close ? rgb("#BF3325") : rgb("#C6D8EF"),
                     close ? rgb("#D44A3A") : rgb("#D9E5F5"));
        stroke(p, plate, close ? rgb("#9E2A1E") : rgb("#7FA3D3"));
        if (close)
            ink = Qt::white;
    }
    const qreal down = look == Look::MouseDown ? 0.5 : 0.0;
    switch (glyph) {
    case WindowGlyph::Minimise:
        p.fillRect(QRectF(3.5, 9 + down, 7, 2), ink);
        break;
    case WindowGlyph::Maximise:
        // The title bar of a little window. The frame below it runs from x 4 to 10 with a 1-pixel
        // line, so it covers 3.5 to 10.5, exactly the width of this bar.
        p.fillRect(QRectF(3.5, 3.5 + down, 7, 2), ink);
        stroke(p, rounded(QRectF(4, 4 + down, 6, 6.5), 0.5), ink, 1.0);
        break;
    case WindowGlyph::Close:
        crossMark(p, QRectF(4, 4.5 + down, 6, 6), ink, 1.7);
        break;
    }
}

// ---- round player buttons ----

enum class PlayerGlyph { Play, Pause, Stop, Backward, Forward };

void playerButton(QPainter &p, QSizeF size, PlayerGlyph glyph, Look look) {
    // Only the width sets the disc, leaving one pixel free at each side: 37 gives 35, 31 gives 29.
    // The extra row in the height leaves room below for the shadow and for the half-pixel drop
    // when pressed.
    const qreal d = size.width() - 2;
    const bool down = look == Look::MouseDown;
    const QRectF disc(1, down ? 1.5 : 1.0, d, d);
    QPainterPath body;
    body.addEllipse(disc);
    QColor top, bottom, edge, ink = Qt::white;
    switch (look) {
    case Look::Normal:
        top = rgb("#5B9BE6"), bottom = rgb("#1556AE"), edge = rgb("#0E4690");
        break;
    case Look::MouseOn:
        top = rgb("#78B1F0"), bottom = rgb("#2168C2"), edge = rgb("#1453A3");
        break;
    case Look::MouseDown:
        top = rgb("#134E9F"), bottom = rgb("#3479CC"), edge = rgb("#0B3C7C");
        break;
    case Look::Disabled:
        top = rgb("#E2DED7"), bottom = rgb("#C9C3B9"), edge = rgb("#B7B0A4"), ink = rgb("#F8F6F2");
        break;
    }
    // The shadow has to come before the fill, which hides the part of it under the disc. A pressed
    // or disabled disc gets neither shadow nor gloss and so looks flat.
    if (!down && look != Look::Disabled)
        shadow(p, body, 2, 1.0, rgb("#1B2E4A", 70));
    fillVertical(p, body, top, bottom);
    if (look != Look::Disabled && !down) {
        // A soft gloss over the upper half.
        QPainterPath gloss;
        // Centred, as 0.16 + 0.68 + 0.16 makes the whole width, and ending at 0.05 + 0.45 = half
        // the height of the disc.
        gloss.addEllipse(QRectF(disc.left() + d * 0.16, disc.top() + d * 0.05, d * 0.68, d * 0.45));
        fillVertical(p, gloss, rgb("#FFFFFF", 90), rgb("#FFFFFF", 0));
    }
    // Inset by half a pixel, so a one-pixel line stays inside the rim of the disc.
    stroke(p, rounded(disc.adjusted(0.5, 0.5, -0.5, -0.5), d / 2), edge);

    // Taken from the disc and not from the picture, so the glyph follows the disc down when it is
    // pressed.
    const QPointF c = disc.center();
    const qreal g = d * 0.36; // glyph size
    switch (glyph) {
    case PlayerGlyph::Play:
        // The box reaches 0.36 g to the left and 0.50 g to the right of the centre. A triangle's
        // weight lies towards its upright side, so a centred box would look pushed to the left.
        playTriangle(p, QRectF(c.x() - g * 0.36, c.y() - g * 0.5, g * 0.86, g), ink);
        break;
    case PlayerGlyph::Pause:
        pauseBars(p, QRectF(c.x() - g * 0.42, c.y() - g * 0.48, g * 0.84, g * 0.96), ink);
        break;
    case PlayerGlyph::Stop:
        stopSquare(p, QRectF(c.x() - g * 0.42, c.y() - g * 0.42, g * 0.84, g * 0.84), ink);
        break;
    case PlayerGlyph::Backward:
    case PlayerGlyph::Forward:
        skipTriangles(p, QRectF(c.x() - g * 0.6, c.y() - g * 0.38, g * 1.2, g * 0.76), ink,
                      glyph == PlayerGlyph::Forward);
        break;
    }
}

// ---- selection handle, 11 x 11: a pin whose point marks the position ----

void slipHandle(QPainter &p, Look look) {
    // The point is at x 5.5, the middle of the 11-pixel picture. Moving it would move the marked
    // position away from the middle of the handle.
    QPainterPath pin;
    pin.moveTo(1.0, 2.5);
    pin.quadTo(1.0, 0.5, 3.0, 0.5);
    pin.lineTo(8.0, 0.5);
    pin.quadTo(10.0, 0.5, 10.0, 2.5);
    pin.lineTo(10.0, 6.0);
    pin.lineTo(5.5, 10.6);
    pin.lineTo(1.0, 6.0);
    pin.closeSubpath();
    // These colours stand for each look not named below. Pressed changes to orange, so a handle
    // being held stands out from the blue ones.
    QColor top = rgb("#4A92E4"), bottom = rgb("#1556AE");
    if (look == Look::MouseOn)
        top = rgb("#6AAAF0"), bottom = rgb("#2A6CC6");
    else if (look == Look::MouseDown)
        top = rgb("#FFC44D"), bottom = rgb("#E8900F");
    fillVertical(p, pin, top, bottom);
    stroke(p, pin, look == Look::MouseDown ? rgb("#B46A00") : rgb("#0B3F86"), 1.0);
    p.fillRect(QRectF(3.5, 2.5, 4, 1), rgb("#FFFFFF", 150));
}

// ---- step buttons beside the time frames ----

void stepButton(QPainter &p, bool up, Look look) {
    // The up button's lower edge lies on the end of its picture, at y 10, while the down button's
    // upper edge, at -0.5, lies above its picture and a one-pixel line there is not seen. Placed
    // one above the other, the two show no double line between them.
    const QRectF r = up ? QRectF(0, 0.5, 20.5, 9.5) : QRectF(0, -0.5, 20.5, 11);
    // One corner is rounded, the outer one on the right: the upper for up, the lower for down.
    const QPainterPath body = roundedCorners(r, 3.5, false, up, !up, false);
    const Fill f = lightFill(look);
    fillVertical(p, body, f.top, f.bottom);
    if (look == Look::MouseDown)
        pressedShade(p, body);
    stroke(p, body, f.border);
    const qreal down = look == Look::MouseDown ? 0.5 : 0.0;
    const QRectF glyph = up ? QRectF(6.5, 3.0 + down, 7, 4) : QRectF(6.5, 3.5 + down, 7, 4);
    arrowTriangle(p, glyph, glyphInk(look), up);
}

// ---- output buttons ----

void setOutPathButton(QPainter &p, Look look) {
    // Sits at the right end of the output box, whose frame the background draws around it.
    const QPainterPath body = roundedCorners(QRectF(0, 0, 25, 22), 3, false, true, true, false);
    const Fill f = lightFill(look);
    fillVertical(p, body, f.top, f.bottom);
    if (look == Look::MouseDown)
        pressedShade(p, body);
    // The one edge this button draws itself, a divider from the box to its left. It is painted
    // after the fill and the shade, which would cover it.
    p.fillRect(QRectF(0, 0, 1, 22), rgb("#D6CDBD"));
    const qreal down = look == Look::MouseDown ? 1 : 0;
    const QRectF icon(5, 5 + down, 16, 13);
    // A look other than disabled or pressed gets the normal folder, so the pointer changes the
    // body but not the icon.
    if (look == Look::Disabled)
        folder(p, icon, rgb("#D5CFC4"), rgb("#E4DFD6"), rgb("#C5BEB2"));
    else if (look == Look::MouseDown)
        folder(p, icon, rgb("#D49A2A"), rgb("#EDB23F"), rgb("#A87414"));
    else
        folder(p, icon, rgb("#E3A93A"), rgb("#F8CB5C"), rgb("#BF8A22"));
}

// Just the icon, without a body, so the state shows in its colours and position alone. It ends at
// y 12, or 13 when pressed, within the 14 rows of the picture.
void browseButton(QPainter &p, Look look) {
    const qreal down = look == Look::MouseDown ? 1 : 0;
    const QRectF icon(0, 1 + down, 13, 11);
    if (look == Look::Disabled)
        openFolder(p, icon, rgb("#D5CFC4"), rgb("#E4DFD6"), rgb("#C5BEB2"));
    else if (look == Look::MouseDown)
        openFolder(p, icon, rgb("#C98E1F"), rgb("#EAAE3A"), rgb("#9C6A10"));
    else
        openFolder(p, icon, rgb("#E3A93A"), rgb("#F8CB5C"), rgb("#BF8A22"));
}

// ---- the wide buttons ----

void addButton(QPainter &p, Look look, bool withIcon) {
    // The body is 25 pixels high: the caption (at y 5 or 6) sits in its middle; a soft shadow below.
    lightButton(p, QRectF(0.5, 0.5, 128, 24), 4, look);
    if (!withIcon)
        return;
    // When pressed, the icon moves right as well as down, and the plus has to move with it to stay
    // on the folder's corner.
    const qreal down = look == Look::MouseDown ? 1 : 0;
    const QRectF icon(11 + down, 5.5 + down, 18, 14.5);
    if (look == Look::Disabled) {
        folder(p, icon, rgb("#D5CFC4"), rgb("#E4DFD6"), rgb("#C5BEB2"));
        plusMark(p, QPointF(27 + down, 17.5 + down), 9, rgb("#F7F5F1"), rgb("#C9C2B6"));
    } else {
        folder(p, icon, rgb("#E3A93A"), rgb("#F8CB5C"), rgb("#BF8A22"));
        plusMark(p, QPointF(27 + down, 17.5 + down), 9, Qt::white,
                 look == Look::MouseOn ? rgb("#2E7BD6") : rgb("#1A62BE"));
    }
}

void helpButton(QPainter &p, Look look) {
    // Stretched at run time: everything between columns 20 and 62 is one repeated column.
    const QPainterPath body = rounded(QRectF(0.5, 0.5, 82, 21), 10.5);
    // The ends are half circles of radius 10.5, so the straight part runs from x 11 to 72 and
    // contains the repeated columns. Fills and shade change from top to bottom only; a sideways
    // gradient would break when stretched. The normal fill is slightly transparent and lets the
    // background through.
    switch (look) {
    case Look::Normal:
        fillVertical(p, body, rgb("#FFFFFF", 230), rgb("#FBF7EE", 230));
        stroke(p, body, rgb("#DCD3C2"));
        break;
    case Look::MouseOn:
        fillVertical(p, body, rgb("#F5F9FE"), rgb("#E1ECFA"));
        stroke(p, body, rgb("#86AEDF"));
        break;
    case Look::MouseDown:
        fillVertical(p, body, rgb("#D3E2F6"), rgb("#E4EDF9"));
        pressedShade(p, body);
        stroke(p, body, rgb("#5F8FCB"));
        break;
    case Look::Disabled:
        fillVertical(p, body, rgb("#F3F0EA"), rgb("#EEE9E1"));
        stroke(p, body, rgb("#DDD6CA"));
        break;
    }
}

void startButton(QPainter &p, Look look) {
    // Stretched at run time: everything between columns 40 and 120 is one repeated column.
    const bool down = look == Look::MouseDown;
    // Pressed, the whole body drops by one pixel and ends at y 48.5, still inside the 51 rows. The
    // corners end near x 8, well before the repeated columns.
    const QPainterPath body = rounded(QRectF(0.5, down ? 1.5 : 0.5, 160, 47), 7);
    QGradientStops stops;
    QColor edge;
    switch (look) {
    case Look::Normal:
        // The middle stop bends the gradient close to half height, which gives the face a brighter
        // upper part and a deeper lower one.
        stops = {{0, rgb("#FFE393")}, {0.48, rgb("#FFC54F")}, {1, rgb("#F59E17")}};
        edge = rgb("#D4860A");
        break;
    case Look::MouseOn:
        stops = {{0, rgb("#FFEDB3")}, {0.48, rgb("#FFD166")}, {1, rgb("#FAAD2C")}};
        edge = rgb("#DB8F0E");
        break;
    case Look::MouseDown:
        stops = {{0, rgb("#EE9A14")}, {0.55, rgb("#FBB63A")}, {1, rgb("#FFCC63")}};
        edge = rgb("#B87104");
        break;
    case Look::Disabled:
        stops = {{0, rgb("#F1EEE8")}, {1, rgb("#DDD7CD")}};
        edge = rgb("#C8C0B3");
        break;
    }
    if (!down && look != Look::Disabled)
        shadow(p, body, 3, 1.5, rgb("#7A4A00", 60));
    else if (look == Look::Disabled)
        shadow(p, body, 2, 1.0, rgb("#5A4A30", 25));
    fillVertical(p, body, stops);
    // The highlight has fixed coordinates that fit the body only in its raised place, at y 0.5.
    // The lowered body gets the shade instead.
    if (down)
        pressedShade(p, body);
    else
        stroke(p, rounded(QRectF(1.5, 1.5, 158, 45), 6), rgb("#FFFFFF", look == Look::Disabled ? 150 : 120));
    stroke(p, body, edge);
}

using Drawer = std::function<void(QPainter &, Look)>;

// Appends one recipe per look, in the order of `looks`, named by the base, an underscore and the
// look's suffix. A look left out of the list gets no picture at all, so a caller lists just the
// states its button needs. The closure copies `draw` and `look`, because the reference and the
// loop variable no longer exist when a recipe runs later.
void addStates(std::vector<PictureRecipe> &out, const QString &base, QSize size, const Drawer &draw,
               std::initializer_list<Look> looks = {Look::Normal, Look::MouseOn, Look::MouseDown,
                                                    Look::Disabled}) {
    for (Look look : looks)
        out.push_back({base + QLatin1Char('_') + QLatin1String(lookSuffix(look)), size, true,
                       [draw, look](QPainter &p) { draw(p, look); }});
}

} // namespace

// Kept apart from startButton, which paints no icon, because that button is stretched and a bell
// on it would be distorted. The waves use the ink at part strength, so they look lighter than the
// bell.
void drawStartIcon(QPainter &p, Look look) {
    // 18 x 20: a bell ringing, for "make a ringtone".
    QColor ink = rgb("#5A3300"), wave = rgb("#5A3300", 150);
    if (look == Look::MouseOn)
        ink = rgb("#6B3D00");
    else if (look == Look::MouseDown)
        ink = rgb("#4A2900");
    else if (look == Look::Disabled)
        ink = rgb("#A9A196"), wave = rgb("#A9A196", 150);
    bell(p, QRectF(1, 2, 12.5, 15), ink);
    p.save();
    p.setPen(QPen(wave, 1.3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This one
    // runs from 50 down to -50 degrees and the next from 45 to -45, so both open evenly to the
    // right of the bell.
    p.drawArc(QRectF(9.5, 3.5, 6, 7), 50 * 16, -100 * 16);
    p.drawArc(QRectF(10.5, 1.5, 7.5, 11), 45 * 16, -90 * 16);
    p.restore();
}

// Drawers that take just a painter and a look are passed as they are; those with a further
// argument are wrapped in a lambda that fixes it.
std::vector<PictureRecipe> buttonPictures() {
    std::vector<PictureRecipe> out;
    addStates(out, QStringLiteral("btn_frmmin"), {14, 15},
              [](QPainter &p, Look l) { windowButton(p, WindowGlyph::Minimise, l); });
    addStates(out, QStringLiteral("btn_frmmax"), {14, 15},
              [](QPainter &p, Look l) { windowButton(p, WindowGlyph::Maximise, l); });
    addStates(out, QStringLiteral("btn_frmclose"), {14, 15},
              [](QPainter &p, Look l) { windowButton(p, WindowGlyph::Close, l); });
    addStates(out, QStringLiteral("btn_add"), {129, 29}, [](QPainter &p, Look l) { addButton(p, l, true); });
    addStates(out, QStringLiteral("btn_finish"), {129, 29},
              [](QPainter &p, Look l) { addButton(p, l, false); });
    // The size stands twice in the player entries, for the picture and for the drawer. The two
    // have to agree, or the disc no longer fits its picture.
    addStates(out, QStringLiteral("btn_avplay"), {37, 38}, [](QPainter &p, Look l) {
        playerButton(p, {37, 38}, PlayerGlyph::Play, l);
    });
    addStates(out, QStringLiteral("btn_avpause"), {37, 38}, [](QPainter &p, Look l) {
        playerButton(p, {37, 38}, PlayerGlyph::Pause, l);
    });
    addStates(out, QStringLiteral("btn_avstop"), {31, 32}, [](QPainter &p, Look l) {
        playerButton(p, {31, 32}, PlayerGlyph::Stop, l);
    });
    addStates(out, QStringLiteral("btn_avbackward"), {31, 32}, [](QPainter &p, Look l) {
        playerButton(p, {31, 32}, PlayerGlyph::Backward, l);
    });
    addStates(out, QStringLiteral("btn_avforward"), {31, 32}, [](QPainter &p, Look l) {
        playerButton(p, {31, 32}, PlayerGlyph::Forward, l);
    });
    // No disabled picture is made for the handle; slipHandle would paint it in the normal colours.
    addStates(out, QStringLiteral("btn_slip"), {11, 11}, slipHandle,
              {Look::Normal, Look::MouseOn, Look::MouseDown});
    addStates(out, QStringLiteral("btn_timeup"), {21, 10},
              [](QPainter &p, Look l) { stepButton(p, true, l); });
    addStates(out, QStringLiteral("btn_timedown"), {21, 11},
              [](QPainter &p, Look l) { stepButton(p, false, l); });
    // No picture for the pointer being over it is made for this button or for the next.
    addStates(out, QStringLiteral("btn_setoutpath"), {25, 22}, setOutPathButton,
              {Look::Normal, Look::MouseDown, Look::Disabled});
    addStates(out, QStringLiteral("btn_broweroutpath"), {13, 14}, browseButton,
              {Look::Normal, Look::MouseDown, Look::Disabled});
    addStates(out, QStringLiteral("btn_start"), {161, 51}, startButton);
    addStates(out, QStringLiteral("icon_start"), {18, 20}, drawStartIcon);
    // Home is never off; the suggestion button, which uses the same pictures, is while there is none.
    addStates(out, QStringLiteral("btn_help"), {83, 23}, helpButton);
    // A single picture for all states, added directly because addStates would put a look's suffix
    // on its name.
    out.push_back({QStringLiteral("icon_help"), {12, 15}, true, [](QPainter &p) {
                       house(p, QRectF(0, 0, 12, 15), rgb("#1A62BE"), rgb("#5C9BE3"), rgb("#FFFFFF"));
                   }});
    return out;
}
