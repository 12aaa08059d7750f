/*
 * Chooses, registers and shrinks the font the interface is laid out with. registerInterfaceFonts
 * has to run before texts are measured, or the metrics are those of a fallback. A family forced by
 * setInterfaceFontFamily applies to fonts made afterwards, not to existing ones.
 */
#include "widgets/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>

namespace quavix {

namespace {

QString &forcedFamily() {
    static QString family;
    return family;
}

} // namespace

QString interfaceFontFamily() {
    return forcedFamily().isEmpty() ? QStringLiteral("Tahoma") : forcedFamily();
}

void setInterfaceFontFamily(const QString &family) {
    forcedFamily() = family;
}

void registerInterfaceFonts() {
    static bool done = false;
    if (done)
        return;
    done = true;
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (QFile::exists(QLatin1String(file)))
            QFontDatabase::addApplicationFont(QLatin1String(file));
    }
}

QFont interfaceFont(int pixels, bool bold) {
    QFont font(interfaceFontFamily());
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont fitFontToWidth(const QFont &font, const QStringList &texts, int width, int minPixels) {
    QFont fitted = font;
    auto widest = [&texts](const QFont &f) {
        const QFontMetrics metrics(f);
        int most = 0;
        for (const QString &text : texts)
            most = std::max(most, metrics.horizontalAdvance(text));
        return most;
    };
    // The widest text decides. A font sized in points has pixelSize() -1, so it comes back
    // unchanged; one already at minPixels does too, however wide the texts are.
    while (fitted.pixelSize() > minPixels && widest(fitted) > width)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    return fitted;
}

} // namespace quavix
