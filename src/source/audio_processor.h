// A consumer of decoded PCM: a reader pushes interleaved 16-bit frames through init, process and done,
// so one pass over a file can feed several consumers (peaks, a copy, a level meter).
#pragma once

#include <cstddef>
#include <cstdint>

struct AudioFormat {
    int sampleRate = 0;
    int channels = 0;
};

class AudioProcessor {
  public:
    virtual ~AudioProcessor() = default;

    // Called once before any frames. expectedFrames is the reader's estimate, 0 when it has none.
    // Returning false stops the reader.
    virtual bool init(const AudioFormat &format, std::uint64_t expectedFrames) = 0;

    // frameCount frames of format.channels interleaved signed 16-bit samples each.
    // Returning false stops the reader.
    virtual bool process(const std::int16_t *samples, std::size_t frameCount) = 0;

    // Called once after the last frames of a complete read.
    virtual void done() = 0;
};
