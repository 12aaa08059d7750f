#include "output_file.h"

#include "KorvelAVTool.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

OutputFile::~OutputFile() {
    discard();
}

int OutputFile::create(const std::string &finalPath) {
    discard();
    if (finalPath.empty() || finalPath.back() == '/')
        return KORVEL_ERROR_OPEN_OUTPUT;
    m_finalPath = finalPath;
    const size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);

    // A hidden name that keeps the extension: ".song.1a2b3c4d.m4a" for "song.m4a".
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);

    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%08x", static_cast<unsigned>(random()));
        std::string candidate = folder + "." + stem + tag + extension;
        // O_EXCL refuses an existing name or a planted link; the mode follows the user's umask.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_tempPath = std::move(candidate);
            m_exists = true;
            return 0;
        }
        if (errno != EEXIST)
            return KORVEL_ERROR_OPEN_OUTPUT;
    }
    return KORVEL_ERROR_OPEN_OUTPUT;
}

void OutputFile::closeFd() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int OutputFile::commit() {
    int result = 0;
    if (m_fd >= 0) {
        if (::close(m_fd) != 0)
            result = KORVEL_ERROR_WRITE;
        m_fd = -1;
    }
    if (result == 0 && m_exists && std::rename(m_tempPath.c_str(), m_finalPath.c_str()) == 0) {
        m_exists = false;
        return 0;
    }
    discard();
    return KORVEL_ERROR_WRITE;
}

void OutputFile::discard() {
    closeFd();
    if (m_exists) {
        ::unlink(m_tempPath.c_str());
        m_exists = false;
    }
}

bool sameFile(const std::string &a, const std::string &b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace korvel
