#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quavix {

namespace {

QString withSlash(QString path) {
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// The folder this process keeps its temporary files in, and the lock that says so to other running
// copies of the program. The lock lasts until the process ends.
struct TempDirClaim {
    QByteArray folder;
    int lockFd = -1;
    bool fresh = false; // made by mkdtemp, to be removed when the program ends
};

TempDirClaim &claim() {
    static TempDirClaim c;
    return c;
}

// True when this process holds the lock of `folder` (and the name still leads to the folder it locked).
bool holdsLock(const QByteArray &folder) {
    const TempDirClaim &c = claim();
    if (c.lockFd < 0 || c.folder != folder)
        return false;
    struct stat held {
    }, there{};
    return fstat(c.lockFd, &held) == 0 && lstat(folder.constData(), &there) == 0 &&
           held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

// Takes the lock of `folder` for this process; false while another process holds it. The lock is on
// the folder itself, so no lock file appears among the temporary files.
bool takeLock(const QByteArray &folder, bool fresh) {
    if (holdsLock(folder))
        return true;
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    TempDirClaim &c = claim();
    if (c.lockFd >= 0)
        ::close(c.lockFd);
    c = TempDirClaim{folder, fd, fresh};
    return true;
}

// Removes the fresh folders that earlier copies of the program made beside the usual one and left
// behind when they were killed: folders of this user that no running copy holds.
void removeAbandonedTempDirs(const QString &cache) {
    const QStringList names =
        QDir(cache).entryList({QStringLiteral("korvel-??????")}, QDir::Dirs | QDir::Hidden);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(withSlash(cache) + name);
        struct stat st {};
        if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held while it is removed, so a copy that is starting cannot take it up meanwhile.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(QFile::decodeName(path)).removeRecursively();
        ::close(fd);
    }
}

} // namespace

bool isOwnFolder(const QByteArray &path, bool makePrivate) {
    struct stat st {};
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if (makePrivate && (st.st_mode & 0077) != 0 && chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

QString folderPart(const QString &path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString GetMusicFolder() {
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty())
        music = QDir::homePath() + QStringLiteral("/Music");
    QDir().mkpath(music);
    // Only the ASCII letters a to z are upper-cased; on Linux a path starts with "/" anyway.
    if (!music.isEmpty() && music[0] >= u'a' && music[0] <= u'z')
        music[0] = QChar(music[0].unicode() - 'a' + 'A');
    return withSlash(music);
}

QString defaultOutputFolder() {
    return GetMusicFolder() + QStringLiteral("iPhone Ringtones/");
}

QString settingsFilePath() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return withSlash(config) + QStringLiteral("korvel/path.ini");
}

QString privateTempDir() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    QDir().mkpath(cache);
    // The folder this process has taken already, while it is still its own.
    const TempDirClaim &c = claim();
    if (!c.folder.isEmpty() && holdsLock(c.folder) && isOwnFolder(c.folder, true))
        return withSlash(QFile::decodeName(c.folder));
    const QString folder = withSlash(cache) + QStringLiteral("korvel");
    const QByteArray encoded = QFile::encodeName(folder);
    if (mkdir(encoded.constData(), 0700) == 0 || errno == EEXIST) {
        // Another running copy keeps its WAV and ringtone there under the same names: this one
        // must neither use nor clean them.
        if (isOwnFolder(encoded, true) && takeLock(encoded, false)) {
            removeAbandonedTempDirs(cache);
            return withSlash(folder);
        }
    }
    // Something else holds the name: never write through it, make a fresh private folder instead.
    QByteArray templ = QFile::encodeName(withSlash(cache) + QStringLiteral("korvel-XXXXXX"));
    if (mkdtemp(templ.data()) == nullptr)
        return {};
    (void)takeLock(templ, true);
    return withSlash(QFile::decodeName(templ));
}

void releasePrivateTempDir() {
    TempDirClaim &c = claim();
    if (c.fresh && holdsLock(c.folder))
        QDir(QFile::decodeName(c.folder)).removeRecursively();
    if (c.lockFd >= 0)
        ::close(c.lockFd);
    c = TempDirClaim{};
}

} // namespace quavix
