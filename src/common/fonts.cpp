/*
 * Adds the Tahoma files to Qt's fonts, at most once per process, when no such family is known.
 */
#include "common/fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace quavix {

void registerInterfaceFonts() {
    static bool done = false;
    if (done)
        return;
    // Set before the look-up, so finding nothing also counts as done.
    done = true;
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (QFile::exists(QLatin1String(file)))
            QFontDatabase::addApplicationFont(QLatin1String(file));
    }
}

} // namespace quavix
