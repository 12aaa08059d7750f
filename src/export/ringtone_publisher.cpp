#include "export/ringtone_publisher.h"

#include "conversion/leftover_files.h"

#include <QByteArrayList>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quavix {

namespace {

QByteArray folderOf(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

PublishFailure classify(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return PublishFailure::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return PublishFailure::NotWritable;
    case EEXIST:
    case ENOTEMPTY:
        return PublishFailure::NameTaken;
    default:
        return PublishFailure::Other;
    }
}

// Errors of a rename that concern the file being replaced rather than its folder: a file of
// another user in a shared folder, an immutable or busy file, a folder holding the name.
bool oldFileRefused(int error) {
    return error == EPERM || error == EBUSY || error == ETXTBSY || error == EISDIR || error == ENOTEMPTY ||
           error == EEXIST;
}

// Creates folder (ending in "/") and its missing parents, noting each folder it made in *made (the
// outermost first). Returns 0 or the error of the step that failed.
int makeFolders(const QByteArray &folder, QByteArrayList *made) {
    struct stat st {};
    for (qsizetype at = folder.indexOf('/', 1); at >= 0; at = folder.indexOf('/', at + 1)) {
        const QByteArray part = folder.left(at);
        if (mkdir(part.constData(), 0777) == 0) {
            made->append(part);
            continue;
        }
        if (errno == EEXIST)
            continue;
        const int error = errno;
        // A folder that exists is fine however mkdir refused (a read-only file system, say).
        if (stat(part.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return error;
    }
    if (stat(folder.constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int syncPath(const QByteArray &path) {
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return result;
}

// A rename that never replaces: the error is EEXIST when the name is taken.
int renameNoReplace(const QByteArray &from, const QByteArray &to) {
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without that flag: a hard link refuses a taken name just as well.
    if (link(from.constData(), to.constData()) == 0) {
        unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    // Nor hard links (FAT, some network shares): test, then rename.
    struct stat st {};
    if (lstat(to.constData(), &st) == 0)
        return EEXIST;
    return rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int renameTo(const QByteArray &from, const QByteArray &to, bool replace) {
    if (!replace)
        return renameNoReplace(from, to);
    return rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int writeAll(int fd, const char *data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

// Copies from to a fresh hidden file in the folder of beside, under a short name of its own (the
// ringtone's name may be near the file system's limit already), and flushes it to disk. The copy is held
// locked while it exists, so that the clean-up of copies a killed run left behind never takes it: on
// success *staged names it and *lock holds it (to be closed once the copy has its final name); on
// failure nothing of it is left.
int copyBeside(const QByteArray &from, const QByteArray &beside, QByteArray *staged, int *lock) {
    const int in = open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const QByteArray folder = folderOf(beside);
    std::random_device random;
    int out = -1;
    int held = -1;
    int error = 0;
    for (int attempt = 0; attempt < 16 && out < 0; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
        *staged = folder + StagedCopyPrefix + tag;
        // O_EXCL: never write through a name that is already there.
        out = open(staged->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0) {
            error = errno;
            if (error != EEXIST)
                break;
            continue;
        }
        held = open(staged->constData(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // A clean-up may have taken the name between its creation and the lock: then another name. (A
        // file system without locks leaves the copy unlocked.)
        if (held >= 0 && flock(held, LOCK_EX) == 0 && fstat(held, &st) == 0 && st.st_nlink == 0) {
            close(held);
            held = -1;
            close(out);
            out = -1;
        }
    }
    if (out < 0) {
        close(in);
        return error != 0 ? error : EEXIST;
    }
    error = 0;
    char buffer[64 * 1024];
    while (error == 0) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        else if (n == 0)
            break;
        else
            error = writeAll(out, buffer, n);
    }
    if (error == 0 && fsync(out) != 0)
        error = errno;
    // Some file systems report a full disk only when the file is closed.
    if (close(out) != 0 && error == 0)
        error = errno;
    close(in);
    if (error != 0) {
        unlink(staged->constData());
        if (held >= 0)
            close(held);
        return error;
    }
    *lock = held;
    return 0;
}

// Puts the ringtone at target in one rename; across file systems through a copy beside target.
// `mode`, when not 0, is given to the new file first: the permissions of the ringtone it replaces.
int placeAt(const QByteArray &from, const QByteArray &target, bool replace, mode_t mode) {
    // The data reaches the disk before the name does, so a crash never leaves an empty ringtone.
    if (const int error = syncPath(from))
        return error;
    if (mode != 0)
        (void)chmod(from.constData(), mode);
    const int error = renameTo(from, target, replace);
    if (error != EXDEV)
        return error;
    QByteArray staged;
    int lock = -1;
    if (const int copyError = copyBeside(from, target, &staged, &lock))
        return copyError;
    if (mode != 0)
        (void)chmod(staged.constData(), mode);
    const int renameError = renameTo(staged, target, replace);
    if (renameError != 0)
        unlink(staged.constData());
    if (lock >= 0)
        close(lock);
    return renameError;
}

// Removes the folders a failed publication made, the innermost first; one that holds anything stays.
void removeFolders(const QByteArrayList &made) {
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        (void)rmdir(it->constData());
}

} // namespace

QString fallbackRingtonePath(const QString &destination, const QString &stamp) {
    return destination.left(destination.lastIndexOf(u'/') + 1) + QStringLiteral("korvel_") + stamp +
           QStringLiteral(".m4r");
}

PublishResult publishRingtone(const QString &intermediate, const QString &destination, bool replaceExisting,
                              const QString &fallback) {
    return publishRingtone(intermediate, QFile::encodeName(destination), replaceExisting, fallback);
}

PublishResult publishRingtone(const QString &intermediate, const QByteArray &destination,
                              bool replaceExisting, const QString &fallback) {
    const QByteArray from = QFile::encodeName(intermediate);
    // Whatever happens, the intermediate file does not outlive this call.
    struct RemoveIntermediate {
        const QByteArray &path;
        ~RemoveIntermediate() { unlink(path.constData()); }
    } removeIntermediate{from};

    auto failed = [](int error) { return PublishResult{classify(error), QString(), error}; };

    struct stat st {};
    if (lstat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {PublishFailure::NoRingtone, QString(), ENOENT};

    QByteArray target = destination;
    if (target.isEmpty() || target.endsWith('/'))
        return {PublishFailure::Other, QString(), EISDIR};
    // Moving the intermediate file onto itself and then removing it would leave nothing anywhere.
    struct stat there {};
    if (stat(target.constData(), &there) == 0 && there.st_dev == st.st_dev && there.st_ino == st.st_ino)
        return {PublishFailure::Other, QString(), EINVAL};
    const QByteArray folder = folderOf(target);
    QByteArrayList madeFolders;
    struct RemoveMadeFolders {
        const QByteArrayList &made;
        bool keep = false;
        ~RemoveMadeFolders() {
            if (!keep)
                removeFolders(made);
        }
    } removeMadeFolders{madeFolders};
    if (!folder.isEmpty()) {
        if (const int error = makeFolders(folder, &madeFolders))
            return {PublishFailure::FolderNotCreated, QString(), error};
    }
    // Copies staged here by a run that was killed while it copied are full-size ringtones nobody sees.
    removeLeftoverStagedCopies(QFile::decodeName(folder.isEmpty() ? QByteArray(".") : folder));

    // A link is followed to what it leads to: a file there is the one replaced, in its own folder.
    if (lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (stat(target.constData(), &st) != 0)
            return {PublishFailure::NotAFile, QString(), errno};
        if (S_ISREG(st.st_mode)) {
            char *real = realpath(target.constData(), nullptr);
            if (!real)
                return failed(errno);
            target = QByteArray(real);
            free(real);
        }
    }

    const QByteArray fallbackName = QFile::encodeName(fallback);
    bool replace = replaceExisting;
    mode_t keepMode = 0;
    if (stat(target.constData(), &st) == 0) {
        // A device, a pipe or a socket is never replaced by a file, asked to or not.
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            return {PublishFailure::NotAFile, QString(), EEXIST};
        // A replaced ringtone keeps its permissions (who may read it), not the program's defaults.
        if (S_ISREG(st.st_mode))
            keepMode = st.st_mode & 0777;
        if (S_ISDIR(st.st_mode)) {
            // A folder holds the name: it is never replaced.
            if (fallbackName.isEmpty())
                return failed(EISDIR);
            target = fallbackName;
            replace = false;
        } else if (!replaceExisting) {
            return failed(EEXIST);
        }
    }

    int error = placeAt(from, target, replace, replace ? keepMode : 0);
    if (error != 0 && replace && oldFileRefused(error) && !fallbackName.isEmpty()) {
        target = fallbackName;
        error = placeAt(from, target, false, 0);
    }
    if (error != 0)
        return failed(error);
    removeMadeFolders.keep = true;
    // The new name itself reaches the disk.
    (void)syncPath(folderOf(target));
    return {PublishFailure::None, QFile::decodeName(target), 0};
}

} // namespace quavix
