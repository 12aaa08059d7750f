// Encodes planar float samples with FFmpeg's native AAC-LC encoder into an MPEG-4 audio file of the
// "ipod" flavour (brand "M4A "), with the moov atom moved to the front when the file is finished.
#pragma once

#include "libav_ptr.h"

#include <cstdint>
#include <string>

namespace quavix::korvel {

class AacWriter {
  public:
    // The sample format write() takes.
    static constexpr AVSampleFormat InputFormat = AV_SAMPLE_FMT_FLTP;

    // Sets up the encoder and opens `path` (which must exist: it is the caller's temporary file) for
    // writing. Returns 0 or a KORVEL_ERROR_ code.
    int open(const std::string &path, int channels, int sampleRate, int bitRate);
    // Takes `count` samples of every plane from sample `offset` on. Returns 0 or a KORVEL_ERROR_ code.
    int write(uint8_t *const *planes, int offset, int count);
    // Encodes what is left, flushes the encoder and writes the trailer. Returns 0 or a KORVEL_ERROR_ code.
    int finish();

  private:
    int encode(AVFrame *frame);
    int encodeQueued(bool all);

    libav::OutputFormatPtr m_output;
    libav::CodecContextPtr m_encoder;
    libav::AudioFifoPtr m_fifo;
    libav::FramePtr m_frame;
    libav::PacketPtr m_packet;
    AVStream *m_stream = nullptr;
    int64_t m_nextPts = 0;
    int m_channels = 0;
};

} // namespace quavix::korvel
