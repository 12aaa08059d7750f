#include "player_testing.h"
#include "player_clock.h"
#include "player_controller.h"
#include "player_hooks.h"

#include <QtGlobal>

#include <algorithm>

namespace quavix::player {

bool silentClockForced() {
    return qEnvironmentVariableIntValue("QUAVIX_PLAYER_SILENT") != 0;
}

} // namespace quavix::player

namespace quavix::player::testing {

namespace {
// Half the output's buffer at most, so the silent output never runs dry between two steps.
constexpr int kStepMs = 20;
} // namespace

void useManualClock() {
    quavix::player::useManualClock();
}

void advanceClock(int ms) {
    while (ms > 0) {
        const int step = std::min(ms, kStepMs);
        advanceManualClock(std::chrono::milliseconds(step));
        PlayerController::instance().catchUp();
        ms -= step;
    }
}

void waitForPlayer() {
    PlayerController::instance().waitForPlayer();
}

} // namespace quavix::player::testing
