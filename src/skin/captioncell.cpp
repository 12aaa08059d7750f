/*
 * Works out a font's ascent and cell height from the font's own OS/2 table, and gives Qt's metrics
 * instead wherever that table cannot be used.
 */
#include "captioncell.h"

#include <QFontMetrics>
#include <QRawFont>
#include <QtEndian>

#include <cmath>

namespace quavix::skin {

CaptionCell captionCell(const QFont &font) {
    const QFontMetrics metrics(font);
    const CaptionCell fallback{metrics.ascent(), metrics.height()};
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.unitsPerEm() <= 0)
        return fallback;
    // usWinAscent and usWinDescent are unsigned 16-bit values at offsets 74 and 76.
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() < 78)
        return fallback;
    const auto *data = reinterpret_cast<const uchar *>(os2.constData());
    const qreal scale = raw.pixelSize() / raw.unitsPerEm();
    // Each value is rounded on its own: at 16 pixels and 2048 units per em, 1900 gives 14.84, so
    // 15, and 400 gives 3.125, so 3, for a height of 18.
    const int ascent = int(std::lround(qFromBigEndian<quint16>(data + 74) * scale));
    const int descent = int(std::lround(qFromBigEndian<quint16>(data + 76) * scale));
    if (ascent <= 0)
        return fallback;
    return {ascent, ascent + descent};
}

} // namespace quavix::skin
