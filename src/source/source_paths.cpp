/*
 * Turns what a drop or the command line hands over into one absolute path, and sorts out why a
 * path cannot be opened. An empty string means there is no source, so callers need no separate
 * flag. The checks hold only for the moment they run, since each looks at the file system afresh.
 */
#include "source/source_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString commandLineSourcePath(const QStringList &arguments, const QByteArray &raw) {
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return {};
    const QString &argument = arguments.at(1);
    // A lone byte 0xE9 decodes to a replacement character and encodes back differently, so the
    // text would name another file.
    if (!raw.isEmpty() && QFile::encodeName(argument) != raw) {
        const int fd = ::open(raw.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            return QStringLiteral("/proc/self/fd/%1").arg(fd);
        // Success keeps the descriptor open because the returned path depends on it.
        if (fd >= 0)
            ::close(fd);
    }
    // Desktops hand over a path (%f); a URL (%u) of a local file is accepted as well.
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        return url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : QString();
    }
    return QFileInfo(argument).absoluteFilePath();
}

SourceProblem sourceProblem(const QString &path) {
    const QFileInfo info(path);
    // exists() follows links, so a dangling link lands here too.
    if (!info.exists())
        return info.isSymLink() ? SourceProblem::Unreadable : SourceProblem::Missing;
    if (info.isDir())
        return SourceProblem::Folder;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SourceProblem::Unreadable;
    return SourceProblem::None;
}

} // namespace quavix
