// File-system conditions that plain permissions cannot make for a test running as root: a
// read-only folder, a small full disk, a file that cannot be replaced. Mounts are made in a mount
// namespace of the test's own, so they vanish with the test process whatever happens.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace privilegedfs {

inline bool &mountsAllowedFlag() {
    static bool allowed = false;
    return allowed;
}

// Call first in main(), before any thread starts.
inline void enterPrivateMounts() {
    if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        mountsAllowedFlag() = true;
}

inline bool mountsAllowed() {
    return mountsAllowedFlag();
}

// True when a new file can be made in folder.
inline bool canWriteIn(const QString &folder) {
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.write-probe"));
    const int fd = open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.constData());
    return true;
}

// A tmpfs of the given size on folder (created when missing).
inline bool mountTmpfs(const QString &folder, qint64 bytes) {
    if (!mountsAllowed() || !QDir().mkpath(folder))
        return false;
    const QByteArray options = "size=" + QByteArray::number(bytes);
    return mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

// Makes folder read-only: by its mode where that is enough, otherwise by a read-only bind mount.
inline bool makeReadOnly(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder);
    chmod(path.constData(), 0555);
    if (!canWriteIn(folder))
        return true;
    if (!mountsAllowed())
        return false;
    if (mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    return mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0 &&
           !canWriteIn(folder);
}

inline void undoReadOnly(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (mountsAllowed())
        umount2(path.constData(), MNT_DETACH);
    chmod(path.constData(), 0755);
}

inline void unmount(const QString &folder) {
    umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

// Sets or clears the immutable attribute: such a file cannot be renamed over, even by root.
inline bool setImmutable(const QString &path, bool on) {
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

} // namespace privilegedfs
