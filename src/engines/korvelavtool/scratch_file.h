// An unnamed temporary file beside the output, for samples that are decoded before their place in the
// output is known. It disappears when closed, also when the process dies.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quavix::korvel {

class ScratchFile {
  public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    // Creates the file in the folder of `besidePath`. Returns false when it cannot.
    bool create(const std::string &besidePath);
    // Appends through a buffer; false once any write has failed.
    bool write(const void *data, size_t bytes);
    // Writes out the buffer; false when a write failed.
    bool flush();

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] uint64_t bytes() const { return m_bytes; }
    // The bytes that are in the file already (written out of the buffer); another thread may copy them
    // out while this one goes on writing.
    [[nodiscard]] uint64_t flushedBytes() const { return m_flushed.load(std::memory_order_acquire); }

  private:
    int m_fd = -1;
    std::vector<uint8_t> m_buffer;
    size_t m_used = 0;
    uint64_t m_bytes = 0;
    std::atomic<uint64_t> m_flushed{0};
    bool m_failed = false;
};

} // namespace quavix::korvel
