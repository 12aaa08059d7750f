#pragma once

#include <QColor>

namespace quavix::skin {

// Colour values of the skin's tables are written 0x00BBGGRR: red in the lowest byte.
inline QColor winColor(quint32 bgr) {
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

inline quint32 toWinColor(const QColor &colour) {
    const QRgb rgb = colour.rgb();
    return quint32(qRed(rgb)) | (quint32(qGreen(rgb)) << 8) | (quint32(qBlue(rgb)) << 16);
}

} // namespace quavix::skin

// The skinned controls keep their own names outside the program's namespace and reach their helpers as
// skin::.
namespace skin = quavix::skin;
