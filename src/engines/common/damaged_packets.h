// How decoding treats damaged packets: a short run of them is a glitch to step over (a player skips
// them too); a long run means the input is broken, and decoding stops rather than skipping on for ever.
#pragma once

extern "C" {
#include <libavutil/error.h>
}

namespace quavix::engines {

class DamagedPackets {
  public:
    // Damaged packets in a row that are still stepped over.
    static constexpr int MaxInRow = 32;

    // A frame came out of the decoder: the run of damage has ended.
    void decoded() { m_inRow = 0; }
    // The decoder refused a packet with `error`. True when decoding may go on past it: the packet was
    // damaged (not, say, out of memory) and the run of damaged packets is still short.
    [[nodiscard]] bool stepOver(int error) {
        if (error != AVERROR_INVALIDDATA)
            return false;
        return ++m_inRow <= MaxInRow;
    }
    // Decoding starts anew (after a seek or a reopen).
    void reset() { m_inRow = 0; }

  private:
    int m_inRow = 0;
};

} // namespace quavix::engines
