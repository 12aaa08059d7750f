// Reads the samples of a WAV file as a stream, in large chunks, and pushes them as interleaved 16-bit
// frames into an AudioProcessor. Nothing but the current chunk is held in memory.
//
// Accepted: RIFF/WAVE, and RF64/BW64 with a ds64 chunk (files over 4 GiB); integer PCM of 8, 16, 24 or
// 32 bits and IEEE float of 32 or 64 bits, plain or in WAVE_FORMAT_EXTENSIBLE; 1 to 64 channels.
// Wider samples are cut to their top 16 bits, floats scaled and clipped to 16 bits.
// A data size of 0xFFFFFFFF (written by a recorder that could not seek back) or one larger than the
// file means "up to the end of the file"; a trailing partial frame is ignored.
#pragma once

#include "source/audio_processor.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class WaveFileReader {
  public:
    enum class SampleFormat { UInt8, Int16, Int24, Int32, Float32, Float64 };
    enum class Result { Ok, Failed, Cancelled };

    struct Info {
        AudioFormat format;
        SampleFormat sampleFormat = SampleFormat::Int16;
        int blockAlign = 0;           // bytes of one frame
        std::uint64_t dataOffset = 0; // file offset of the first sample
        std::uint64_t dataBytes = 0;  // bytes of samples: declared, or what the file holds after dataOffset
        bool toEndOfFile = false;     // the declared size was unusable: read until the file ends
        bool rf64 = false;
        [[nodiscard]] std::uint64_t expectedFrames() const {
            return blockAlign > 0 ? dataBytes / blockAlign : 0;
        }
    };

    // Called with the percent read, each time it changes.
    using Progress = std::function<void(int percent)>;

    // Bytes asked of the system in one read(): large enough to make calls cheap, small enough to stay in
    // the cache while the kernel scans it.
    static constexpr std::size_t ChunkBytes = 256 * 1024;

    WaveFileReader() = default;
    ~WaveFileReader();
    WaveFileReader(const WaveFileReader &) = delete;
    WaveFileReader &operator=(const WaveFileReader &) = delete;

    // Opens path and reads its header. False, with errorString() saying why, when the file is missing,
    // not a regular file, not a WAV file, in a sample format above, or holds no samples.
    bool open(const QString &path);
    void close();

    [[nodiscard]] const Info &info() const { return m_info; }
    [[nodiscard]] QString errorString() const { return m_error; }

    // Pushes every frame into processor (init, process per chunk, done). cancel, when given, is polled
    // between chunks. Failed when reading fails, the processor refuses, or no whole frame was found.
    Result read(AudioProcessor &processor, const std::atomic<bool> *cancel = nullptr,
                const Progress &progress = {});

  private:
    bool fail(const QString &message);
    bool readExactly(std::uint64_t offset, void *buffer, std::size_t bytes) const;
    bool parseHeader();

    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
    Info m_info;
    QString m_error;
};
