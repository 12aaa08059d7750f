/*
 * Answers the silent-clock question from the environment and lets tests drive the player by hand.
 * Clock steps, waiting and the level go through the one PlayerController instance, while
 * previewAudio opens a decoder of its own and never asks the controller.
 */
#include "player_testing.h"
#include "audio_decoder.h"
#include "player_clock.h"
#include "player_controller.h"
#include "player_hooks.h"

#include <QtGlobal>

#include <algorithm>

namespace quavix::player {

bool silentClockForced() {
    // An unset variable, or text that is no integer such as "yes", reads as 0 and forces nothing.
    return qEnvironmentVariableIntValue("QUAVIX_PLAYER_SILENT") != 0;
}

} // namespace quavix::player

namespace quavix::player::testing {

namespace {
// Half the output's buffer at most, so the silent output never runs dry between two steps.
constexpr int kStepMs = 20;
} // namespace

void useManualClock() {
    // The qualified name is needed: a bare call would find this function itself and recurse
    // without end.
    quavix::player::useManualClock();
}

void advanceClock(int ms) {
    // 50 ms runs as steps of 20, 20 and 10; zero or less does nothing.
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

bool playingLevel(double *gainDb) {
    const auto [on, gain] = PlayerController::instance().level();
    // Written even when the result is false.
    if (gainDb)
        *gainDb = gain;
    return on;
}

std::vector<float> previewAudio(const char *path, int64_t positionUs, int frames) {
    std::string error;
    const std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(path, &error);
    const PcmFormat format{VIDEOPLAYER_SEGMENT_RATE, 2, AV_SAMPLE_FMT_FLT};
    if (!decoder || !decoder->setOutputFormat(format) || !decoder->seek(positionUs, 0))
        return {};
    std::vector<float> audio(static_cast<size_t>(std::max(frames, 0)) * 2);
    int done = 0;
    // A read may give fewer frames than asked, so reading goes on from `done` until the end or an
    // error.
    while (done < frames) {
        const int n = decoder->read(reinterpret_cast<uint8_t *>(audio.data() + static_cast<size_t>(done) * 2),
                                    frames - done);
        if (n <= 0)
            break;
        done += n;
    }
    // Cuts the unfilled tail, two floats per frame.
    audio.resize(static_cast<size_t>(done) * 2);
    return audio;
}

} // namespace quavix::player::testing
