#include "source/source_paths.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace quavix {

QString droppedSourcePath(const QMimeData *data) {
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return {};
    const QFileInfo file(urls.constFirst().toLocalFile());
    if (!file.isFile())
        return {};
    return file.absoluteFilePath();
}

QString commandLineSourcePath(const QStringList &arguments) {
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return {};
    const QString &argument = arguments.at(1);
    // Desktops hand over a path (%f); a URL (%u) of a local file is accepted as well.
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        return url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : QString();
    }
    return QFileInfo(argument).absoluteFilePath();
}

} // namespace quavix
