/*
 * Buffers sample data, writes it to a descriptor the caller owns, and keeps a running byte count
 * from which the final header is built. begin() has to come first, with the descriptor at the
 * start of an empty file, because it sizes the buffer and lays down a provisional header. write()
 * and append() then add data in call order, and finish() flushes and overwrites the header with
 * the real sizes. A failed data write sets a flag that nothing clears, so later calls return false
 * too.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quavix::korvel {

namespace {

// Small enough that the block is still in the CPU cache when write() copies it into the page cache:
// a buffer of several MiB made the kernel's copy several times slower.
constexpr size_t BufferBytes = 256 << 10;
constexpr uint32_t Unknown32 = 0xFFFFFFFFu;
constexpr size_t Ds64Bytes = 28; // RIFF size, data size, sample count (64-bit each), table length

// Builds the bytes by shifting, so the result is little-endian on any host: 40 becomes 28 00 00 00
// in hex.
void put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put64(std::vector<uint8_t> &out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putTag(std::vector<uint8_t> &out, const char *tag) {
    out.insert(out.end(), tag, tag + 4);
}

// Speaker positions of the usual layouts for 1 to 8 channels (WAVEFORMATEXTENSIBLE channel masks).
uint32_t channelMask(int channels) {
    static const uint32_t masks[] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
    return channels >= 1 && channels <= 8 ? masks[channels] : 0;
}

} // namespace

WavWriter::WavWriter(int fd, int channels, int sampleRate, uint64_t riffLimit)
    : m_fd(fd), m_channels(channels), m_rate(sampleRate), m_riffLimit(riffLimit) {
}

// Both forms have the same length for a given channel count: 80 bytes up to two channels, 104
// above. finish() relies on this, since a longer header would overwrite the first samples. Sizes
// are left at zero and patched in once the whole length is known.
std::vector<uint8_t> WavWriter::header(bool rf64) const {
    const bool extensible = m_channels > 2;
    const uint16_t blockAlign = static_cast<uint16_t>(m_channels * 2);
    std::vector<uint8_t> h;
    h.reserve(128);

    putTag(h, rf64 ? "RF64" : "RIFF");
    const size_t riffSizeAt = h.size();
    put32(h, 0);
    putTag(h, "WAVE");

    // A plain file carries a JUNK chunk where an RF64 file carries its ds64 chunk, so the upgrade
    // rewrites the header in place.
    putTag(h, rf64 ? "ds64" : "JUNK");
    put32(h, Ds64Bytes);
    const size_t ds64At = h.size();
    h.resize(h.size() + Ds64Bytes, 0);

    putTag(h, "fmt ");
    put32(h, extensible ? 40 : 16);
    put16(h, extensible ? 0xFFFE : 1);
    put16(h, static_cast<uint16_t>(m_channels));
    put32(h, static_cast<uint32_t>(m_rate));
    put32(h, static_cast<uint32_t>(m_rate) * blockAlign);
    put16(h, blockAlign);
    put16(h, 16);
    if (extensible) {
        // Counts the extension bytes that follow: 2 + 4 + 16 = 22. With the 16 basic bytes and
        // this 2-byte field that makes the chunk size of 40.
        put16(h, 22);
        put16(h, 16);
        put32(h, channelMask(m_channels));
        // KSDATAFORMAT_SUBTYPE_PCM
        static const uint8_t pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                        0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        h.insert(h.end(), pcm, pcm + 16);
    }

    putTag(h, "data");
    const size_t dataSizeAt = h.size();
    put32(h, 0);

    // The RIFF size leaves out its own tag and size field, hence the 8: a stereo file with 1000
    // data bytes gets 80 - 8 + 1000 = 1072.
    const uint64_t riffSize = h.size() - 8 + m_dataBytes;
    std::vector<uint8_t> value;
    if (rf64) {
        value.clear();
        // All ones in both 32-bit fields sends a reader to the 64-bit sizes in the ds64 chunk.
        put32(value, Unknown32);
        std::memcpy(&h[riffSizeAt], value.data(), 4);
        std::memcpy(&h[dataSizeAt], value.data(), 4);
        value.clear();
        put64(value, riffSize);
        put64(value, m_dataBytes);
        put64(value, m_dataBytes / blockAlign);
        put32(value, 0);
        std::memcpy(&h[ds64At], value.data(), Ds64Bytes);
    } else {
        put32(value, static_cast<uint32_t>(riffSize));
        put32(value, static_cast<uint32_t>(m_dataBytes));
        std::memcpy(&h[riffSizeAt], value.data(), 4);
        std::memcpy(&h[dataSizeAt], value.data() + 4, 4);
    }
    return h;
}

bool WavWriter::begin() {
    m_buffer.resize(BufferBytes);
    m_used = 0;
    m_dataBytes = 0;
    const std::vector<uint8_t> h = header(false);
    return writeAll(h.data(), h.size());
}

bool WavWriter::writeAll(const uint8_t *data, size_t bytes) {
    while (bytes > 0 && !m_failed) {
        const ssize_t n = ::write(m_fd, data, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of zero counts as failure too, otherwise the loop could spin without progress.
        // A short write just goes round again with the rest.
        if (n <= 0) {
            m_failed = true;
            break;
        }
        data += n;
        bytes -= static_cast<size_t>(n);
    }
    return !m_failed;
}

bool WavWriter::flush() {
    const bool ok = writeAll(m_buffer.data(), m_used);
    m_used = 0;
    return ok;
}

bool WavWriter::write(const void *data, size_t bytes) {
    if (m_failed)
        return false;
    m_dataBytes += bytes;
    const auto *p = static_cast<const uint8_t *>(data);
    // Data that exactly fills the buffer stays in it. With 200 KiB held, another 100 KiB forces a
    // flush first and is then buffered alone.
    if (m_used + bytes > m_buffer.size()) {
        if (!flush())
            return false;
        if (bytes >= m_buffer.size())
            return writeAll(p, bytes);
    }
    std::memcpy(m_buffer.data() + m_used, p, bytes);
    m_used += bytes;
    return true;
}

bool WavWriter::append(int fd, uint64_t start, uint64_t bytes) {
    // The copy below goes straight to the descriptor's current position, so buffered samples must
    // land before it. This also frees the buffer for the fallback.
    if (!flush())
        return false;
    m_dataBytes += bytes;
    auto from = static_cast<loff_t>(start);
    while (bytes > 0) {
        // Copied inside the kernel where it can; through the buffer where it cannot (other file systems).
        const ssize_t n = ::copy_file_range(fd, &from, m_fd, nullptr, bytes, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0) {
            bytes -= static_cast<uint64_t>(n);
            continue;
        }
        // The source ended early; the bytes still owed mark the writer as failed below.
        if (n == 0)
            break;
        const ssize_t got = ::pread(fd, m_buffer.data(), std::min<uint64_t>(bytes, m_buffer.size()), from);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !writeAll(m_buffer.data(), static_cast<size_t>(got)))
            break;
        from += got;
        bytes -= static_cast<uint64_t>(got);
    }
    if (bytes > 0)
        m_failed = true;
    return !m_failed;
}

bool WavWriter::finish() {
    if (!flush())
        return false;
    const std::vector<uint8_t> plain = header(false);
    const bool rf64 = plain.size() - 8 + m_dataBytes > m_riffLimit;
    const std::vector<uint8_t> h = rf64 ? header(true) : plain;
    size_t done = 0;
    while (done < h.size()) {
        // Writes at absolute offsets from 0, so the header replaces the provisional one wherever
        // the descriptor's position stands.
        const ssize_t n = ::pwrite(m_fd, h.data() + done, h.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace quavix::korvel
