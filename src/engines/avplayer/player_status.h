// The player's public status (state code and heard position) in one lock-free word.
#pragma once

#include <atomic>
#include <cstdint>

namespace quavix::player {

// The state code, the position in milliseconds and a command generation share one atomic 64-bit word, so the
// caller's thread reads a consistent pair without ever waiting for the player's thread. Every command from
// the caller bumps the generation; the player's thread only publishes while the generation is still that of
// the last command it has carried out, so a late report can never undo a newer command.
class PlayerStatus {
  public:
    struct Snapshot {
        uint16_t generation = 0;
        int32_t state = 0;
        int64_t positionMs = 0;
    };

    [[nodiscard]] Snapshot load() const { return unpack(m_word.load(std::memory_order_acquire)); }

    // Applies a caller command: change(Snapshot &) edits state and position; returns the new generation.
    template <typename Change> uint16_t command(Change change) {
        uint64_t old = m_word.load(std::memory_order_acquire);
        for (;;) {
            Snapshot next = unpack(old);
            change(next);
            next.generation = static_cast<uint16_t>(unpack(old).generation + 1);
            if (m_word.compare_exchange_weak(old, pack(next), std::memory_order_acq_rel))
                return next.generation;
        }
    }

    // Player thread: stores state and position only while generation is current and the state is still
    // expectedState. Returns whether it was stored.
    bool publish(uint16_t generation, int32_t expectedState, int32_t state, int64_t positionMs) {
        uint64_t old = m_word.load(std::memory_order_acquire);
        for (;;) {
            const Snapshot now = unpack(old);
            if (now.generation != generation || now.state != expectedState)
                return false;
            if (m_word.compare_exchange_weak(old, pack({generation, state, positionMs}),
                                             std::memory_order_acq_rel))
                return true;
        }
    }

  private:
    static constexpr int kPositionBits = 40; // milliseconds: 34 years
    static constexpr uint64_t kPositionMask = (uint64_t{1} << kPositionBits) - 1;

    static uint64_t pack(const Snapshot &s) {
        const int64_t ms = s.positionMs < 0 ? 0 : s.positionMs;
        const uint64_t pos =
            static_cast<uint64_t>(ms) > kPositionMask ? kPositionMask : static_cast<uint64_t>(ms);
        return (uint64_t{s.generation} << 48) | (uint64_t{static_cast<uint8_t>(s.state)} << kPositionBits) |
               pos;
    }
    static Snapshot unpack(uint64_t w) {
        return {static_cast<uint16_t>(w >> 48), static_cast<int32_t>((w >> kPositionBits) & 0xff),
                static_cast<int64_t>(w & kPositionMask)};
    }

    std::atomic<uint64_t> m_word{0};
};

} // namespace quavix::player
