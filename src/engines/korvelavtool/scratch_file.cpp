/*
 * Gathers appended bytes in a memory buffer and writes them to a file that has no name, so the
 * kernel frees it with its last descriptor. create() has to succeed first, since it also sizes the
 * buffer. The tail stays in memory until flush() is called.
 */
#include "scratch_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quavix::korvel {

namespace {

constexpr size_t BufferBytes = 256 << 10;

} // namespace

ScratchFile::~ScratchFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ScratchFile::create(const std::string &besidePath) {
    const size_t slash = besidePath.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : besidePath.substr(0, slash + 1);
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // File systems without unnamed files: a named one, removed at once.
        std::string name = (slash == std::string::npos ? std::string() : folder) + ".korvel-scratch-XXXXXX";
        // Fills in the X's inside `name` itself, which is why unlink() below finds the file.
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0)
            return false;
        ::unlink(name.c_str());
    }
    m_buffer.resize(BufferBytes);
    return true;
}

bool ScratchFile::flush() {
    const uint8_t *p = m_buffer.data();
    size_t left = m_used;
    while (left > 0 && !m_failed) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failed = true;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
        // Counted only after the write, so a thread that sees the new count can read those bytes.
        m_flushed.fetch_add(static_cast<uint64_t>(n), std::memory_order_release);
    }
    m_used = 0;
    return !m_failed;
}

bool ScratchFile::write(const void *data, size_t bytes) {
    const auto *p = static_cast<const uint8_t *>(data);
    // With an empty buffer, 600 KiB flushes 256 KiB twice and leaves 88 KiB buffered.
    while (bytes > 0 && !m_failed) {
        if (m_used == m_buffer.size() && !flush())
            return false;
        const size_t n = std::min(bytes, m_buffer.size() - m_used);
        std::memcpy(m_buffer.data() + m_used, p, n);
        m_used += n;
        m_bytes += n;
        p += n;
        bytes -= n;
    }
    return !m_failed;
}

} // namespace quavix::korvel
