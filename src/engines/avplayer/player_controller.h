// The single player behind the C interface: handles, the status the caller reads, and the player's thread.
#pragma once

#include "player_status.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

class QThread;

namespace quavix::player {

class PlayerEngine;

// Calls come from the caller's (user-interface) thread and return at once: each changes the status word,
// posts the command to the player's thread and returns. state() and currentSecond() only read atomics.
class PlayerController {
  public:
    static PlayerController &instance();

    int32_t init();
    int32_t open(const char *path);
    int32_t play(int32_t handle, int64_t fromSec, int64_t toSec);
    int32_t seek(int32_t handle, int64_t seconds);
    int32_t pause(int32_t handle);
    int32_t resume(int32_t handle);
    int32_t stop(int32_t handle);
    int32_t close(int32_t handle);
    int32_t setSegment(int32_t handle, int64_t firstSample, int64_t endSample);
    int32_t setFades(int32_t handle, int64_t fadeInSamples, int64_t fadeOutSamples);
    int32_t setLevel(int32_t handle, bool enabled, double gainDb);
    // For the tests (player_testing.h): the level last set, whether on, and its gain.
    [[nodiscard]] std::pair<bool, double> level() {
        std::lock_guard lock(m_mutex);
        return {m_levelOn, m_levelGainDb};
    }
    [[nodiscard]] int32_t soundOutput(int32_t handle);
    [[nodiscard]] int32_t state() const;
    [[nodiscard]] int32_t currentSecond(int32_t handle) const;

    // Stops the player's thread; runs when the QCoreApplication is destroyed, or at exit without one.
    void shutdown();

    // For the tests (player_testing.h): return once the player's thread has carried out every earlier call;
    // catchUp() also lets a playing player follow its clock at once.
    void waitForPlayer();
    void catchUp();

  private:
    PlayerController() = default;
    bool ensureThread();
    void closeLocked();
    [[nodiscard]] bool isOpen(int32_t handle) const;
    [[nodiscard]] int64_t clampPosition(int64_t seconds) const;
    template <typename Command> void post(Command command);
    template <typename Command> void run(Command command);

    bool m_levelOn = false;
    double m_levelGainDb = 0.0;
    std::mutex m_mutex; // serialises the calls that change the player (never taken by the player's thread)
    std::atomic<int32_t> m_handle{0};
    int32_t m_lastHandle = 0;
    int64_t m_durationUs = 0;
    // The segment playback is confined to, in microseconds; m_segmentEndUs is 0 when there is none.
    int64_t m_segmentFirstUs = 0;
    int64_t m_segmentEndUs = 0;
    PlayerStatus m_status;
    QThread *m_thread = nullptr;
    PlayerEngine *m_engine = nullptr;
};

} // namespace quavix::player
