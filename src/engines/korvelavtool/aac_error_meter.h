// Decodes an encoder's AAC packets as a player would and measures, block of 1024 samples by block, how
// far the decoded sound is from the samples the encoder was given: the encoder's own error, which two
// encoders of the same sound can be compared by.
#pragma once

#include "libav_ptr.h"

#include <cstdint>
#include <vector>

namespace quavix::korvel {

class AacErrorMeter {
  public:
    // `source`: the encoder's input, one plane per channel, which must hold every block measured.
    // `blocks`: the most blocks there are. Blocks before `firstBlock` are not measured.
    int open(const AVCodecContext *encoder, const std::vector<std::vector<float>> &source, int64_t blocks,
             int64_t firstBlock);
    // Decodes the next packet (timestamps in samples, as the encoder stamped them) and measures the block
    // its output completes. Returns 0 or a KORVEL_ERROR_ code.
    int add(const AVPacket *packet);
    // The squared error summed over the block's samples and channels; negative when not measured.
    [[nodiscard]] double errorOf(int64_t block) const {
        return block >= 0 && block < static_cast<int64_t>(m_error.size())
                   ? m_error[static_cast<size_t>(block)]
                   : -1;
    }

  private:
    libav::CodecContextPtr m_decoder;
    libav::FramePtr m_frame;
    const std::vector<std::vector<float>> *m_source = nullptr;
    std::vector<double> m_error; // by block; sized once, so readers on other threads never see it move
    int64_t m_firstBlock = 0;
    bool m_started = false; // a packet has been decoded: the next output overlaps a real one
};

} // namespace quavix::korvel
