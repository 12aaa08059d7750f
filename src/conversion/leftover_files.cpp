#include "conversion/leftover_files.h"

#include "KorvelAVTool.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quavix {

namespace {

// The conversion library writes its output under this prefix first and holds a lock on the file while
// it does.
constexpr QLatin1StringView PartPrefix(KORVEL_PART_PREFIX);
constexpr int TagDigits = 8;

bool isTaggedName(const QString &name, QLatin1StringView prefix) {
    if (name.size() != prefix.size() + TagDigits || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// Removes path when it is a regular file of this user that nobody holds locked. The lock is kept
// until the name is gone, so a conversion cannot take the file up in between.
bool removeIfStale(const QByteArray &path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool removed = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlink(path.constData()) == 0;
    ::close(fd);
    return removed;
}

int removeStale(const QString &folder, QLatin1StringView prefix) {
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    int removed = 0;
    const QStringList names =
        dir.entryList({QString(prefix) + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (isTaggedName(name, prefix) && removeIfStale(QFile::encodeName(dir.filePath(name))))
            ++removed;
    }
    return removed;
}

} // namespace

int removeLeftoverPartFiles(const QString &folder) {
    return removeStale(folder, PartPrefix);
}

int removeLeftoverStagedCopies(const QString &folder) {
    return removeStale(folder, QLatin1StringView(StagedCopyPrefix));
}

} // namespace quavix
