#include "output_file.h"

#include "KorvelAVTool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quavix::korvel {

namespace {

void closeDescriptor(int &fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

OutputFile::~OutputFile() {
    discard();
}

int OutputFile::create(const std::string &finalPath) {
    discard();
    if (finalPath.empty() || finalPath.back() == '/')
        return KORVEL_ERROR_OPEN_OUTPUT;
    // A folder at the destination would only refuse the rename at the very end.
    struct stat st {};
    if (::stat(finalPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return KORVEL_ERROR_OPEN_OUTPUT;
    const size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
    // The destination's name must itself be possible: the part-file's short name would not show that.
    const long nameMax = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (nameMax > 0 && finalPath.size() - folder.size() > static_cast<size_t>(nameMax))
        return KORVEL_ERROR_OPEN_OUTPUT;

    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // A short name of fixed length, so that it fits wherever the destination's name fits.
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
        std::string candidate = folder + KORVEL_PART_PREFIX + tag;
        // O_EXCL refuses an existing name or a planted link; the mode follows the user's umask.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return KORVEL_ERROR_OPEN_OUTPUT;
        }
        m_fd = fd;
        m_tempPath = std::move(candidate);
        m_finalPath = finalPath;
        // A descriptor of its own holds the lock, so that the writer's may be closed before the rename.
        m_lockFd = ::open(m_tempPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
            discard();
            return KORVEL_ERROR_OPEN_OUTPUT;
        }
        return 0;
    }
    return KORVEL_ERROR_OPEN_OUTPUT;
}

void OutputFile::closeFd() {
    closeDescriptor(m_fd);
}

int OutputFile::commit() {
    if (m_lockFd < 0)
        return KORVEL_ERROR_WRITE;
    int result = 0;
    if (m_fd >= 0 && ::close(m_fd) != 0)
        result = KORVEL_ERROR_WRITE;
    m_fd = -1;
    // A file that is replaced keeps its permission bits.
    struct stat st {};
    if (result == 0 && ::stat(m_finalPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::fchmod(m_lockFd, st.st_mode & 07777) != 0)
        result = KORVEL_ERROR_WRITE;
    if (result == 0 && std::rename(m_tempPath.c_str(), m_finalPath.c_str()) == 0) {
        closeDescriptor(m_lockFd);
        m_tempPath.clear();
        return 0;
    }
    discard();
    return KORVEL_ERROR_WRITE;
}

void OutputFile::discard() {
    closeDescriptor(m_fd);
    if (m_lockFd >= 0) {
        // Removed while still locked, so nobody who cleans up part-files takes it for a stale one.
        ::unlink(m_tempPath.c_str());
        closeDescriptor(m_lockFd);
        m_tempPath.clear();
    }
}

bool sameFile(const std::string &a, const std::string &b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace quavix::korvel
