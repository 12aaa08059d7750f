/*
 * Turns an open descriptor's path into the file name behind it by reading the link.
 */
#include "common/shown_path.h"

#include <QFile>
#include <QRegularExpression>

#include <climits>
#include <unistd.h>

namespace quavix {

QString shownPath(const QString &path) {
    static const QRegularExpression descriptor(QStringLiteral("^/proc/self/fd/[0-9]+$"));
    if (!descriptor.match(path).hasMatch())
        return path;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    // readlink adds no closing zero, so length bounds the text. A target such as "pipe:[123]" is
    // no path and is not shown.
    if (length <= 0 || target[0] != '/')
        return path;
    return QString::fromUtf8(target, length);
}

} // namespace quavix
