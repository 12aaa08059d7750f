// FFmpeg's native AAC-LC encoder, fed one frame of planar float samples at a time; every packet it makes
// is handed to a callback.
#pragma once

#include "libav_ptr.h"

#include <cstdint>
#include <functional>

namespace quavix::korvel {

class AacEncoder {
  public:
    static constexpr AVSampleFormat InputFormat = AV_SAMPLE_FMT_FLTP;
    // Samples in one AAC frame; the encoder's first packet holds as many samples of priming before
    // the first input sample.
    static constexpr int FrameSamples = 1024;
    // Receives each packet (timestamps in samples); returns 0 or a KORVEL_ERROR_ code.
    using PacketSink = std::function<int(AVPacket *)>;

    // Sets the encoder up. `globalHeader`: the container keeps the decoder configuration itself.
    // Returns 0 or a KORVEL_ERROR_ code.
    int open(int channels, int sampleRate, int bitRate, bool globalHeader);
    [[nodiscard]] const AVCodecContext *context() const { return m_encoder.get(); }

    // Encodes `count` (1 to FrameSamples) samples of every plane from sample `offset` on, the first of
    // them at `pts`. Only the input's last frame may be shorter than FrameSamples.
    int encode(uint8_t *const *planes, int64_t offset, int count, int64_t pts, const PacketSink &sink);
    // Hands over the packets the encoder still holds.
    int flush(const PacketSink &sink);

  private:
    int send(AVFrame *frame, const PacketSink &sink);

    libav::CodecContextPtr m_encoder;
    libav::FramePtr m_frame;
    libav::PacketPtr m_packet;
};

} // namespace quavix::korvel
