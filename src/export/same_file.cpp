/*
 * Compares what stat() finds behind both paths; a path that is empty or cannot be examined matches
 * nothing, not even itself.
 */
#include "export/same_file.h"

#include <QFile>

#include <sys/stat.h>

namespace quavix {

bool sameFile(const QString &a, const QString &b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {};
    struct stat sb {};
    if (stat(QFile::encodeName(a).constData(), &sa) != 0 || stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace quavix
