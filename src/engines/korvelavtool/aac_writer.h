// Encodes planar float samples with FFmpeg's native AAC-LC encoder, one encoder from the first sample to
// the last, into an MPEG-4 audio file of the "ipod" flavour.
#pragma once

#include "aac_encoder.h"
#include "m4r_muxer.h"

#include <cstdint>
#include <string>

namespace quavix::korvel {

class AacWriter {
  public:
    // The sample format write() takes.
    static constexpr AVSampleFormat InputFormat = AacEncoder::InputFormat;

    // Sets up the encoder and opens `path` (which must exist: it is the caller's temporary file) for
    // writing. Returns 0 or a KORVEL_ERROR_ code.
    int open(const std::string &path, int channels, int sampleRate, int bitRate);
    // Takes `count` samples of every plane from sample `offset` on. Returns 0 or a KORVEL_ERROR_ code.
    int write(uint8_t *const *planes, int offset, int count);
    // Encodes what is left, flushes the encoder and writes the trailer. Returns 0 or a KORVEL_ERROR_ code.
    int finish();

  private:
    int encodeQueued(bool all);

    M4rMuxer m_muxer;
    AacEncoder m_encoder;
    AacEncoder::PacketSink m_sink;
    libav::AudioFifoPtr m_fifo;
    libav::FramePtr m_frame; // one frame's samples read from the FIFO
    int64_t m_nextPts = 0;
    int m_channels = 0;
};

} // namespace quavix::korvel
