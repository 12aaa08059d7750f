#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quavix {

namespace {

QString withSlash(QString path) {
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// True when path is a real folder (not a link) owned by this user and closed to everyone else;
// a folder of ours that is open to others is closed first.
bool isPrivateFolder(const QByteArray &path) {
    struct stat st {};
    if (lstat(path.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 0077) != 0 && chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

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
    const QString folder = withSlash(cache) + QStringLiteral("korvel");
    const QByteArray encoded = QFile::encodeName(folder);
    if (mkdir(encoded.constData(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateFolder(encoded))
            return withSlash(folder);
    }
    // Something else holds the name: never write through it, make a fresh private folder instead.
    QByteArray templ = QFile::encodeName(withSlash(cache) + QStringLiteral("korvel-XXXXXX"));
    if (mkdtemp(templ.data()) == nullptr)
        return {};
    return withSlash(QFile::decodeName(templ));
}

} // namespace quavix
