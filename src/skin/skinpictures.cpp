/*
 * Loads skin pictures by name from the Qt resources, preferring the double-size twin on dense
 * screens and falling back to the single size.
 */
#include "skinpictures.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace quavix::skin {

QString picturePath(const QString &name, int scale) {
    return scale >= 2 ? QStringLiteral(":/skin/%1@2x.png").arg(name)
                      : QStringLiteral(":/skin/%1.png").arg(name);
}

QImage picture(const QString &name, qreal devicePixelRatio) {
    if (devicePixelRatio <= 0)
        devicePixelRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Any ratio above 1 takes the twin, so 1.25 does too; the image is still marked 2.0, which
    // describes the file and not the screen.
    if (devicePixelRatio > 1.0) {
        QImage twin(picturePath(name, 2));
        if (!twin.isNull()) {
            twin.setDevicePixelRatio(2.0);
            return twin;
        }
    }
    QImage image(picturePath(name, 1));
    if (!image.isNull())
        image.setDevicePixelRatio(1.0);
    return image;
}

QStringList pictureNames() {
    QStringList names;
    const QFileInfoList files =
        QDir(QStringLiteral(":/skin")).entryInfoList({QStringLiteral("*.png")}, QDir::Files);
    for (const QFileInfo &file : files) {
        const QString base = file.completeBaseName();
        // The twins are skipped so that each picture is listed once.
        if (!base.endsWith(QLatin1String("@2x")))
            names << base;
    }
    names.sort();
    return names;
}

QIcon appIcon() {
    return QIcon(picturePath(QStringLiteral("quavix")));
}

} // namespace quavix::skin
