/*
 * Pixel routines that build the pictures of skinned controls by fading, stretching and drawing.
 * Each brings its input to one 32-bit format first, so that the loops can walk the rows as plain
 * bytes or as whole pixels. Sources are only read, and results go into a new image or into the
 * picture passed for change.
 */
#include "imageops.h"

#include <QPainter>

#include <algorithm>

namespace quavix::skin {

QImage toArgb32(const QImage &picture) {
    if (picture.isNull() || picture.format() == QImage::Format_ARGB32)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32);
}

void blendImages(const QImage &from, const QImage &to, QImage &target, int weight) {
    if (target.isNull() || from.isNull() || to.isNull())
        return;
    if (target.format() != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_ARGB32);
    // These share or convert the pixels and hold on to them. If the target is also one of the
    // sources, scanLine() below detaches it, so the loop still reads the old values.
    const QImage a = toArgb32(from);
    const QImage b = toArgb32(to);
    const int w = std::clamp(weight, 0, 255);
    const int width = std::min({a.width(), b.width(), target.width()});
    const int height = std::min({a.height(), b.height(), target.height()});
    const int bytes = width * 4;
    // The formula is the same for colour and alpha samples, so one pass over each row's bytes
    // gives what separate colour and alpha passes would.
    for (int y = 0; y < height; ++y) {
        const uchar *pa = a.constScanLine(y);
        const uchar *pb = b.constScanLine(y);
        uchar *pt = target.scanLine(y);
        // With weight 64, samples 200 and 100 give 38200 / 255 = 149 and 6400 / 255 = 25, so 174.
        // The two weights add up to 255, so the sum cannot overflow a byte.
        for (int i = 0; i < bytes; ++i)
            pt[i] = uchar(((255 - w) * pa[i]) / 255 + (w * pb[i]) / 255);
    }
}

// At ratio 1, a 20-pixel source stretched to 50 with 8 kept left and 6 kept right copies columns 0
// to 7, repeats column 8 over 8 to 43, and puts source columns 14 to 19 at 44 to 49. A null source
// or a width of zero or less gives a null image.
QImage stretchPngWidth(const QImage &source, int newWidth, int keepLeft, int keepRight) {
    if (source.isNull() || newWidth <= 0)
        return {};
    const QImage src = toArgb32(source);
    const qreal ratio = src.devicePixelRatio();
    const int n = qRound(newWidth * ratio);
    const int s = src.width();
    // Kept edges can never be wider than the source or than the result.
    int left = std::clamp(qRound(keepLeft * ratio), 0, std::min(s, n));
    int right = std::clamp(qRound(keepRight * ratio), 0, std::min(s, n - left));
    // When the left edge takes the whole source there is no column after it, so the last one is
    // used and the read stays inside the row.
    const int fill = std::min(left, s - 1);

    QImage out(n, src.height(), QImage::Format_ARGB32);
    out.setDevicePixelRatio(ratio);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        std::copy(in, in + left, o);
        std::fill(o + left, o + n - right, in[fill]);
        // A right edge that had to shrink keeps its outermost columns.
        std::copy(in + s - right, in + s, o + n - right);
    }
    return out;
}

void paintOverColour(QImage &picture, const std::function<void(QPainter &)> &paint) {
    if (picture.isNull())
        return;
    const QImage original = toArgb32(picture);
    // Draw on an opaque copy, as on a plain bitmap, then put the original alpha back.
    QImage canvas = original.convertToFormat(QImage::Format_RGB32);
    // With the ratio set, the callback draws in logical coordinates whatever the picture's
    // resolution.
    canvas.setDevicePixelRatio(original.devicePixelRatio());
    {
        // The block ends the painter before the canvas pixels are read.
        QPainter p(&canvas);
        paint(p);
    }
    QImage result(original.size(), QImage::Format_ARGB32);
    result.setDevicePixelRatio(original.devicePixelRatio());
    for (int y = 0; y < original.height(); ++y) {
        const QRgb *alpha = reinterpret_cast<const QRgb *>(original.constScanLine(y));
        const QRgb *colour = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        QRgb *o = reinterpret_cast<QRgb *>(result.scanLine(y));
        // Colour comes from the canvas and the top byte from the original, so a fully transparent
        // pixel stays invisible even where something was drawn on it.
        for (int x = 0; x < original.width(); ++x)
            o[x] = (colour[x] & 0x00ffffffu) | (alpha[x] & 0xff000000u);
    }
    picture = result;
}

} // namespace quavix::skin
