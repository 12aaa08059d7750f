// Encodes planar float samples with libvorbis, one encoder from the first sample to the last, into an
// Ogg file whose comment header carries the given tags.
#pragma once

#include "libav_ptr.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quavix::korvel {

class OggVorbisWriter {
  public:
    // The sample format write() takes.
    static constexpr AVSampleFormat InputFormat = AV_SAMPLE_FMT_FLTP;
    using Tags = std::vector<std::pair<std::string, std::string>>;

    // Sets up the encoder at an average `bitRate` and opens `path` (which must exist: it is the caller's
    // temporary file) for writing, with `tags` as Vorbis comments. Returns 0 or a KORVEL_ERROR_ code.
    int open(const std::string &path, int channels, int sampleRate, int bitRate, const Tags &tags);
    // Takes `count` samples of every plane from sample `offset` on. Returns 0 or a KORVEL_ERROR_ code.
    int write(uint8_t *const *planes, int offset, int count);
    // Encodes what is left, flushes the encoder and writes the last page. Returns 0 or a KORVEL_ERROR_
    // code.
    int finish();

  private:
    int encodeQueued(bool all);
    int send(AVFrame *frame);

    libav::OutputFormatPtr m_output;
    std::string m_url;
    AVStream *m_stream = nullptr;
    libav::CodecContextPtr m_encoder;
    libav::AudioFifoPtr m_fifo;
    libav::FramePtr m_frame;
    libav::PacketPtr m_packet;
    int64_t m_nextPts = 0;
    int m_channels = 0;
    int m_frameSamples = 0;
};

} // namespace quavix::korvel
