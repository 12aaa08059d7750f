// Writes 16-bit PCM into a WAV file through a large buffer. The header keeps room for a "ds64" chunk:
// a file whose data outgrows the 32-bit RIFF sizes (4 GiB) becomes an RF64 file when it is finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quavix::korvel {

class WavWriter {
  public:
    // The largest RIFF size a plain WAV header holds.
    static constexpr uint64_t PlainRiffLimit = 0xFFFFFFFFu;

    // Writes to `fd` (not owned). `riffLimit` is the largest RIFF size written as a plain WAV; larger
    // files get the RF64 header. Only tests pass a smaller limit.
    WavWriter(int fd, int channels, int sampleRate, uint64_t riffLimit = PlainRiffLimit);

    // Each returns true on success; false once any write has failed (disk full, I/O error).
    bool begin();
    bool write(const void *data, size_t bytes);
    // Appends `bytes` bytes of the file `fd` from offset `from` (its own offset is not used) as sample data.
    bool append(int fd, uint64_t from, uint64_t bytes);
    bool finish();

  private:
    bool flush();
    bool writeAll(const uint8_t *data, size_t bytes);
    std::vector<uint8_t> header(bool rf64) const;

    int m_fd;
    int m_channels;
    int m_rate;
    uint64_t m_riffLimit;
    uint64_t m_dataBytes = 0;
    std::vector<uint8_t> m_buffer;
    size_t m_used = 0;
    bool m_failed = false;
};

} // namespace quavix::korvel
