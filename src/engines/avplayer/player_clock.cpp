/*
 * Gives the player its time: the steady clock at first, and an atomic nanosecond count once
 * useManualClock() has been called.
 */
#include "player_clock.h"

#include <atomic>
#include <cstdint>

namespace quavix::player {

namespace {
std::atomic<bool> g_manual{false};
std::atomic<int64_t> g_manualNs{0};
} // namespace

PlayerClock::time_point playerNow() {
    if (g_manual.load(std::memory_order_acquire))
        return PlayerClock::time_point(std::chrono::nanoseconds(g_manualNs.load(std::memory_order_acquire)));
    return PlayerClock::now();
}

void useManualClock() {
    if (g_manual.load())
        return;
    // Stored before the flag's release, so a thread that sees the flag also sees this start time.
    g_manualNs.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(PlayerClock::now().time_since_epoch()).count());
    g_manual.store(true, std::memory_order_release);
}

void advanceManualClock(std::chrono::nanoseconds step) {
    g_manualNs.fetch_add(step.count(), std::memory_order_acq_rel);
}

} // namespace quavix::player
