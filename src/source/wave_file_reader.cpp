/*
 * Reads a RIFF, RF64 or BW64 WAV file and feeds its samples to an AudioProcessor in chunks of
 * interleaved 16-bit values. open() has to succeed first: it walks the chunks up to the samples
 * and records format, offset and byte count in m_info, which read() relies on without checking
 * again. Every read names its own offset, so no file position is shared and read() starts from the
 * first sample each time. A failure leaves its text in m_error; a failed open() also closes the
 * file, while a failed read() keeps it open.
 */
#include "source/wave_file_reader.h"

#include "engine_limits.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using quavix::engines::MaxChannels;
// As a data size this means the length is given elsewhere (the ds64 chunk) or not at all.
constexpr std::uint32_t UnknownSize = 0xFFFFFFFFu;
constexpr std::uint16_t TagPcm = 1;
constexpr std::uint16_t TagFloat = 3;
constexpr std::uint16_t TagExtensible = 0xFFFE;
// The part of the KSDATAFORMAT_SUBTYPE_* GUIDs after their first two bytes (the format tag).
constexpr unsigned char SubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t le16(const unsigned char *p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t le32(const unsigned char *p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t le64(const unsigned char *p) {
    return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}
bool isId(const unsigned char *p, const char *id) {
    return std::memcmp(p, id, 4) == 0;
}

std::int16_t clipToInt16(float v) {
    // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it
    // becomes silence first.
    if (std::isnan(v))
        return 0;
    // Full scale is lopsided: -1.0 gives -32768, while 1.0 would give 32768 and is held at 32767.
    return static_cast<std::int16_t>(std::clamp(v * 32768.0f, -32768.0f, 32767.0f));
}

// samples samples of format at in, little-endian, to 16 bits at out.
void convertTo16(WaveFileReader::SampleFormat format, const unsigned char *in, std::int16_t *out,
                 std::size_t samples) {
    using F = WaveFileReader::SampleFormat;
    switch (format) {
    case F::UInt8:
        // Eight-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = static_cast<std::int16_t>((in[i] - 128) * 256);
        break;
    case F::Int16:
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = static_cast<std::int16_t>(le16(in + 2 * i));
        break;
    case F::Int24: // the top two of three bytes
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = static_cast<std::int16_t>(le16(in + 3 * i + 1));
        break;
    case F::Int32:
        // Little-endian puts the high half at byte 2; the low 16 bits are dropped without
        // rounding.
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = static_cast<std::int16_t>(le16(in + 4 * i + 2));
        break;
    case F::Float32:
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = clipToInt16(std::bit_cast<float>(le32(in + 4 * i)));
        break;
    case F::Float64:
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = clipToInt16(static_cast<float>(std::bit_cast<double>(le64(in + 8 * i))));
        break;
    }
}

// Reads up to bytes at offset, retrying short reads; fewer only at the end of the file, -1 on an error.
long long readUpTo(int fd, std::uint64_t offset, unsigned char *buffer, std::size_t bytes) {
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = ::pread(fd, buffer + got, bytes - got, static_cast<off_t>(offset + got));
        // A signal may interrupt the call before anything is read; only other errors end the read,
        // discarding what was already got.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(got);
}

} // namespace

WaveFileReader::~WaveFileReader() {
    close();
}

// Keeps m_error and m_info, so open() can close the file and still report why it failed. Calling
// it twice does no harm.
void WaveFileReader::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_fileSize = 0;
}

bool WaveFileReader::fail(const QString &message) {
    m_error = message;
    return false;
}

// A short read counts as failure just like an error, so a header cut off by the end of the file is
// never parsed from half-filled bytes.
bool WaveFileReader::readExactly(std::uint64_t offset, void *buffer, std::size_t bytes) const {
    return readUpTo(m_fd, offset, static_cast<unsigned char *>(buffer), bytes) ==
           static_cast<long long>(bytes);
}

bool WaveFileReader::open(const QString &path) {
    // The reader can be reused: the earlier file and its header values go before anything of the
    // new one is known.
    close();
    m_info = Info();
    m_error.clear();
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return fail(QStringLiteral("no file name"));
    // O_NONBLOCK: opening a FIFO must not hang; it is refused below as not a regular file.
    m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return fail(
            QStringLiteral("cannot open the file: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    // The check uses the open descriptor, not the path, so it describes the very file that will be
    // read.
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return fail(QStringLiteral("not a regular file"));
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_fileSize = static_cast<std::uint64_t>(st.st_size);
    if (m_fileSize == 0) {
        close();
        return fail(QStringLiteral("the file is empty"));
    }
    // m_fileSize must be set by now: the parser limits the data size with it.
    if (!parseHeader()) {
        close();
        return false;
    }
    ::posix_fadvise(m_fd, static_cast<off_t>(m_info.dataOffset), 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool WaveFileReader::parseHeader() {
    unsigned char head[12];
    if (!readExactly(0, head, sizeof head) || !isId(head + 8, "WAVE"))
        return fail(QStringLiteral("not a WAV file"));
    if (isId(head, "RF64") || isId(head, "BW64"))
        m_info.rf64 = true;
    else if (!isId(head, "RIFF"))
        return fail(QStringLiteral("not a WAV file"));

    bool haveFormat = false;
    bool haveDs64 = false;
    std::uint64_t ds64DataBytes = 0;
    // The first chunk follows the 12-byte RIFF header. Each turn moves on by at least the 8-byte
    // chunk header, so the walk ends at the data chunk, an error or the end of the file.
    std::uint64_t offset = sizeof head;
    for (;;) {
        unsigned char chunk[8];
        if (!readExactly(offset, chunk, sizeof chunk))
            return fail(haveFormat ? QStringLiteral("the file holds no samples")
                                   : QStringLiteral("the WAV file has no format chunk"));
        const std::uint32_t size = le32(chunk + 4);
        offset += sizeof chunk;

        if (isId(chunk, "ds64") && m_info.rf64) {
            unsigned char ds64[24];
            if (size < sizeof ds64 || !readExactly(offset, ds64, sizeof ds64))
                return fail(QStringLiteral("the RF64 size chunk is damaged"));
            // The first 8 bytes hold the size of the whole RIFF form; the data size comes after
            // them.
            ds64DataBytes = le64(ds64 + 8);
            haveDs64 = true;
        } else if (isId(chunk, "fmt ")) {
            unsigned char fmt[40] = {};
            // A plain format chunk has 16 bytes; the rest of the array stays zero, and bytes
            // beyond 40 are ignored.
            if (size < 16 || !readExactly(offset, fmt, std::min<std::size_t>(size, sizeof fmt)))
                return fail(QStringLiteral("the WAV format chunk is damaged"));
            std::uint16_t tag = le16(fmt);
            const int channels = le16(fmt + 2);
            const std::uint32_t sampleRate = le32(fmt + 4);
            const int blockAlign = le16(fmt + 12);
            const int bits = le16(fmt + 14);
            if (tag == TagExtensible) {
                // The extensible form carries the real tag in the first two bytes of its GUID, at
                // 24; the other 14 must match the standard tail for that tag to mean PCM or float.
                if (size < 40 || std::memcmp(fmt + 26, SubtypeTail, sizeof SubtypeTail) != 0)
                    return fail(QStringLiteral("unsupported WAV sample format"));
                tag = le16(fmt + 24);
            }
            // Odd depths take the next whole byte: 12 bits are read as 2-byte samples, 20 bits as
            // 3-byte ones.
            const int bytes = (bits + 7) / 8;
            using F = SampleFormat;
            if (tag == TagPcm && bits >= 1 && bits <= 32)
                m_info.sampleFormat = bytes == 1   ? F::UInt8
                                      : bytes == 2 ? F::Int16
                                      : bytes == 3 ? F::Int24
                                                   : F::Int32;
            else if (tag == TagFloat && (bits == 32 || bits == 64))
                m_info.sampleFormat = bits == 32 ? F::Float32 : F::Float64;
            else
                return fail(
                    QStringLiteral("unsupported WAV sample format (format %1, %2 bits)").arg(tag).arg(bits));
            if (channels < 1 || channels > MaxChannels)
                return fail(QStringLiteral("unsupported channel count %1").arg(channels));
            if (sampleRate == 0 || sampleRate > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
                return fail(QStringLiteral("invalid sample rate"));
            // 16-bit stereo must have 2 * 2 = 4 bytes per frame. With at least one channel and one
            // byte per sample, this also keeps later divisions by blockAlign away from zero.
            if (blockAlign != channels * bytes)
                return fail(QStringLiteral("inconsistent WAV frame size"));
            m_info.format.channels = channels;
            m_info.format.sampleRate = static_cast<int>(sampleRate);
            m_info.blockAlign = blockAlign;
            haveFormat = true;
        } else if (isId(chunk, "data")) {
            // The walk stops at the data chunk, so a format chunk after it would never be seen.
            if (!haveFormat)
                return fail(QStringLiteral("the WAV file has no format chunk before its samples"));
            const std::uint64_t rest = m_fileSize > offset ? m_fileSize - offset : 0;
            std::uint64_t declared = size;
            bool unknown = size == UnknownSize;
            // The 64-bit size replaces only the all-ones marker; an ordinary 32-bit size is used
            // even in an RF64 file.
            if (unknown && m_info.rf64 && haveDs64) {
                declared = ds64DataBytes;
                unknown = false;
            }
            m_info.dataOffset = offset;
            // A chunk that declares 1000 bytes with 600 left in the file is read to the end and
            // counted as 600.
            m_info.toEndOfFile = unknown || declared > rest;
            m_info.dataBytes = m_info.toEndOfFile ? rest : declared;
            // Less than one whole frame is as good as no sound.
            if (m_info.dataBytes < static_cast<std::uint64_t>(m_info.blockAlign))
                return fail(QStringLiteral("the file holds no samples"));
            return true;
        }
        offset += size + (size & 1u); // chunks are padded to an even size
    }
}

WaveFileReader::Result WaveFileReader::read(AudioProcessor &processor, const std::atomic<bool> *cancel,
                                            const Progress &progress) {
    // The processor sees init() once, then process() for each chunk with whole frames, and done()
    // only after a complete read; a cancel or failure returns without done().
    if (m_fd < 0) {
        fail(QStringLiteral("no file is open"));
        return Result::Failed;
    }
    const int channels = m_info.format.channels;
    const std::size_t blockAlign = static_cast<std::size_t>(m_info.blockAlign);
    // Whole multiples of 256 frames, so the peak bins line up with the chunks.
    const std::size_t framesPerChunk = std::max<std::size_t>(256, ChunkBytes / blockAlign / 256 * 256);
    const std::size_t bytesPerChunk = framesPerChunk * blockAlign;
    // Such samples already have the output's layout, so they are read straight into the sample
    // buffer and the raw one stays empty.
    const bool direct =
        m_info.sampleFormat == SampleFormat::Int16 && std::endian::native == std::endian::little;

    std::vector<std::int16_t> samples(framesPerChunk * channels);
    std::vector<unsigned char> raw(direct ? 0 : bytesPerChunk);
    unsigned char *buffer = direct ? reinterpret_cast<unsigned char *>(samples.data()) : raw.data();

    if (!processor.init(m_info.format, m_info.expectedFrames())) {
        fail(QStringLiteral("the samples cannot be taken in"));
        return Result::Failed;
    }

    // Never zero, because the percentage divides by it.
    const std::uint64_t total = std::max<std::uint64_t>(m_info.dataBytes, 1);
    // Without a trusted length there is no limit, and the short read at the end of the file stops
    // the loop. A file that grew since open() is then read past dataBytes, which is why the
    // percentage is capped at 100.
    std::uint64_t remaining =
        m_info.toEndOfFile ? std::numeric_limits<std::uint64_t>::max() : m_info.dataBytes;
    std::uint64_t offset = m_info.dataOffset;
    std::uint64_t frames = 0;
    int lastPercent = -1;
    while (remaining > 0) {
        // Checked once per chunk, so a cancel waits for the chunk in hand. Relaxed order is enough
        // for a flag that guards no other data.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            fail(QStringLiteral("cancelled"));
            return Result::Cancelled;
        }
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(bytesPerChunk, remaining));
        const long long got = readUpTo(m_fd, offset, buffer, want);
        if (got < 0) {
            fail(
                QStringLiteral("cannot read the file: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return Result::Failed;
        }
        // Chunks are whole frames, so a remainder can occur only at the end: 10 bytes of 4-byte
        // frames give 2 frames, and the last 2 bytes are dropped.
        const std::size_t chunkFrames = static_cast<std::size_t>(got) / blockAlign;
        if (chunkFrames > 0) {
            if (!direct)
                convertTo16(m_info.sampleFormat, raw.data(), samples.data(), chunkFrames * channels);
            if (!processor.process(samples.data(), chunkFrames)) {
                fail(QStringLiteral("the samples cannot be taken in"));
                return Result::Failed;
            }
        }
        frames += chunkFrames;
        offset += static_cast<std::uint64_t>(got);
        remaining -= std::min<std::uint64_t>(remaining, static_cast<std::uint64_t>(got));
        if (progress) {
            const int percent =
                static_cast<int>(std::min<std::uint64_t>(100, (offset - m_info.dataOffset) * 100 / total));
            // Starting from -1 lets the first chunk report even 0 percent; after that only a
            // changed value calls back.
            if (percent != lastPercent) {
                lastPercent = percent;
                progress(percent);
            }
        }
        // readUpTo() retries short reads, so getting less than asked means the end. If the file
        // ends exactly on a chunk, the next read gets 0 and stops here.
        if (static_cast<std::size_t>(got) < want)
            break; // the end of the file
    }
    // open() found at least one frame, but the file may have been cut short since.
    if (frames == 0) {
        fail(QStringLiteral("the file holds no samples"));
        return Result::Failed;
    }
    processor.done();
    return Result::Ok;
}
