#include "player_controller.h"
#include "AVPlayer.h"
#include "audio_decoder.h"
#include "player_engine.h"
#include "player_hooks.h"
#include "player_log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <limits>

namespace quavix::player {

Q_LOGGING_CATEGORY(lcPlayer, "quavix.player", QtInfoMsg)

namespace {
// Seconds beyond this are taken as this (about 31 years): keeps the microsecond arithmetic far from overflow.
constexpr int64_t kMaxSeconds = 1'000'000'000;
// At process exit the player's thread gets this long to release the audio device.
constexpr int kShutdownWaitMs = 3000;

void shutdownPlayer() {
    PlayerController::instance().shutdown();
}
} // namespace

PlayerController &PlayerController::instance() {
    // Never destroyed: the player's thread is stopped by shutdown(), which the QCoreApplication's destructor
    // (or std::atexit) calls, so nothing depends on the order of static destructors.
    static PlayerController *controller = new PlayerController;
    return *controller;
}

template <typename Command> void PlayerController::post(Command command) {
    QMetaObject::invokeMethod(m_engine, std::move(command), Qt::QueuedConnection);
}

// Carries command(engine) out on the player's thread and waits for it; never called from that thread.
template <typename Command> void PlayerController::run(Command command) {
    std::lock_guard lock(m_mutex);
    if (PlayerEngine *engine = m_engine)
        QMetaObject::invokeMethod(
            engine, [engine, command] { command(*engine); }, Qt::BlockingQueuedConnection);
}

void PlayerController::waitForPlayer() {
    run([](PlayerEngine &) {});
}

void PlayerController::catchUp() {
    run([](PlayerEngine &engine) { engine.catchUp(); });
}

bool PlayerController::ensureThread() {
    if (m_thread)
        return true;
    // The player's thread runs a Qt event loop (the audio sink needs one), and that takes a QCoreApplication.
    if (!QCoreApplication::instance())
        return false;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("AVPlayer"));
    m_engine = new PlayerEngine(&m_status, &shutdownPlayer);
    m_engine->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
    m_thread->start();
    qAddPostRoutine(&shutdownPlayer);
    const bool silent = silentClockForced();
    post([engine = m_engine, silent] { engine->warmUp(silent); });
    return true;
}

void PlayerController::shutdown() {
    std::lock_guard lock(m_mutex);
    if (!m_thread)
        return;
    if (m_handle.load())
        closeLocked();
    QThread *thread = m_thread;
    post([engine = m_engine] {
        engine->shutdown();
        QThread::currentThread()->quit();
    });
    m_thread = nullptr;
    m_engine = nullptr; // deleted on its thread when the thread finishes
    if (thread->wait(QDeadlineTimer(kShutdownWaitMs)))
        delete thread;
    else
        qCWarning(lcPlayer) << "the player's thread did not stop in time; leaving it behind";
}

bool PlayerController::isOpen(int32_t handle) const {
    return handle != 0 && handle == m_handle.load();
}

int64_t PlayerController::clampPosition(int64_t seconds) const {
    int64_t us = std::clamp<int64_t>(seconds, 0, kMaxSeconds) * 1000000;
    if (m_durationUs > 0)
        us = std::min(us, m_durationUs);
    if (m_segmentEndUs > 0)
        us = std::clamp(us, m_segmentFirstUs, m_segmentEndUs);
    return us;
}

int32_t PlayerController::init() {
    std::lock_guard lock(m_mutex);
    return ensureThread() ? 1 : 0;
}

int32_t PlayerController::open(const char *path) {
    if (!path || !*path || !QCoreApplication::instance())
        return 0;
    // Opening reads the file's header and first frame here, on the caller's thread, so that a file that
    // cannot be played gives 0 at once.
    std::string error;
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(path, &error);
    if (!decoder) {
        qCDebug(lcPlayer) << "cannot play" << path << ":" << error.c_str();
        return 0;
    }
    std::lock_guard lock(m_mutex);
    if (!ensureThread())
        return 0;
    if (m_handle.load())
        closeLocked(); // one player: a new file replaces the open one
    m_lastHandle = m_lastHandle == std::numeric_limits<int32_t>::max() ? 1 : m_lastHandle + 1;
    const int32_t handle = m_lastHandle;
    m_durationUs = decoder->durationUs();
    m_segmentFirstUs = 0;
    m_segmentEndUs = 0;
    m_handle.store(handle);
    const uint16_t generation = m_status.command([](PlayerStatus::Snapshot &s) {
        s.state = VIDEOPLAYER_STOPPED;
        s.positionMs = 0;
    });
    std::shared_ptr<AudioDecoder> shared(std::move(decoder));
    const bool silent = silentClockForced();
    post([engine = m_engine, generation, shared, silent] { engine->load(generation, shared, silent); });
    return handle;
}

int32_t PlayerController::play(int32_t handle, int64_t fromSec, int64_t toSec) {
    std::lock_guard lock(m_mutex);
    if (!isOpen(handle))
        return 0;
    const int64_t fromUs = clampPosition(fromSec);
    // The range ends after the second `to` (it is played whole); 0 or less plays to the end of the file.
    const int64_t endUs = toSec > 0 ? (std::min(toSec, kMaxSeconds) + 1) * 1000000 : 0;
    const uint16_t generation = m_status.command([fromUs](PlayerStatus::Snapshot &s) {
        s.state = VIDEOPLAYER_PLAYING;
        s.positionMs = fromUs / 1000;
    });
    post([engine = m_engine, generation, fromUs, endUs] { engine->play(generation, fromUs, endUs); });
    return 1;
}

int32_t PlayerController::seek(int32_t handle, int64_t seconds) {
    std::lock_guard lock(m_mutex);
    if (!isOpen(handle))
        return 0;
    const int64_t positionUs = clampPosition(seconds);
    const uint16_t generation =
        m_status.command([positionUs](PlayerStatus::Snapshot &s) { s.positionMs = positionUs / 1000; });
    post([engine = m_engine, generation, positionUs] { engine->seek(generation, positionUs); });
    return 1;
}

int32_t PlayerController::pause(int32_t handle) {
    std::lock_guard lock(m_mutex);
    if (!isOpen(handle) || m_status.load().state != VIDEOPLAYER_PLAYING)
        return 0;
    const uint16_t generation =
        m_status.command([](PlayerStatus::Snapshot &s) { s.state = VIDEOPLAYER_PAUSED; });
    post([engine = m_engine, generation] { engine->pause(generation); });
    return 1;
}

int32_t PlayerController::resume(int32_t handle) {
    std::lock_guard lock(m_mutex);
    if (!isOpen(handle) || m_status.load().state != VIDEOPLAYER_PAUSED)
        return 0;
    const uint16_t generation =
        m_status.command([](PlayerStatus::Snapshot &s) { s.state = VIDEOPLAYER_PLAYING; });
    post([engine = m_engine, generation] { engine->resume(generation); });
    return 1;
}

int32_t PlayerController::stop(int32_t handle) {
    std::lock_guard lock(m_mutex);
    if (!isOpen(handle))
        return 0;
    const int32_t state = m_status.load().state;
    if (state != VIDEOPLAYER_PLAYING && state != VIDEOPLAYER_PAUSED)
        return 0;
    const uint16_t generation =
        m_status.command([](PlayerStatus::Snapshot &s) { s.state = VIDEOPLAYER_STOPPED; });
    post([engine = m_engine, generation] { engine->stop(generation); });
    return 1;
}

int32_t PlayerController::close(int32_t handle) {
    std::lock_guard lock(m_mutex);
    if (!isOpen(handle))
        return 0;
    closeLocked();
    return 1;
}

int32_t PlayerController::setSegment(int32_t handle, int64_t firstSample, int64_t endSample) {
    std::lock_guard lock(m_mutex);
    if (!isOpen(handle))
        return 0;
    const int64_t maxSamples = kMaxSeconds * VIDEOPLAYER_SEGMENT_RATE;
    firstSample = std::clamp<int64_t>(firstSample, 0, maxSamples);
    endSample = std::clamp<int64_t>(endSample, 0, maxSamples);
    if (endSample != 0 && endSample <= firstSample)
        return 0;
    m_segmentFirstUs = endSample != 0 ? av_rescale(firstSample, 1000000, VIDEOPLAYER_SEGMENT_RATE) : 0;
    m_segmentEndUs = endSample != 0 ? av_rescale(endSample, 1000000, VIDEOPLAYER_SEGMENT_RATE) : 0;
    // The state stays as it is here; a position at or past the new end is ended by the player.
    const uint16_t generation = m_status.command([](PlayerStatus::Snapshot &) {});
    if (endSample == 0)
        firstSample = 0;
    post([engine = m_engine, generation, firstSample, endSample] {
        engine->setSegment(generation, firstSample, endSample);
    });
    return 1;
}

int32_t PlayerController::setFades(int32_t handle, int64_t fadeInSamples, int64_t fadeOutSamples) {
    std::lock_guard lock(m_mutex);
    if (!isOpen(handle) || fadeInSamples < 0 || fadeOutSamples < 0)
        return 0;
    const int64_t maxSamples = kMaxSeconds * VIDEOPLAYER_SEGMENT_RATE;
    fadeInSamples = std::min(fadeInSamples, maxSamples);
    fadeOutSamples = std::min(fadeOutSamples, maxSamples);
    // Neither the state nor the position changes: the player goes on as it was, with the new fades.
    post([engine = m_engine, fadeInSamples, fadeOutSamples] {
        engine->setFades(fadeInSamples, fadeOutSamples);
    });
    return 1;
}

int32_t PlayerController::setLevel(int32_t handle, bool enabled, double gainDb) {
    std::lock_guard lock(m_mutex);
    if (!isOpen(handle) || !(gainDb >= -60.0 && gainDb <= 24.0))
        return 0;
    post([engine = m_engine, enabled, gainDb] { engine->setLevel(enabled, gainDb); });
    m_levelOn = enabled;
    m_levelGainDb = gainDb;
    return 1;
}

int32_t PlayerController::soundOutput(int32_t handle) {
    if (!isOpen(handle))
        return 0;
    if (silentClockForced())
        return VIDEOPLAYER_OUTPUT_SILENT;
    bool device = false;
    run([&device](PlayerEngine &engine) { device = engine.playsOnDevice(); });
    return device ? VIDEOPLAYER_OUTPUT_DEVICE : VIDEOPLAYER_OUTPUT_NONE;
}

void PlayerController::closeLocked() {
    m_handle.store(0);
    m_durationUs = 0;
    m_segmentFirstUs = 0;
    m_segmentEndUs = 0;
    const uint16_t generation = m_status.command([](PlayerStatus::Snapshot &s) {
        s.state = 0;
        s.positionMs = 0;
    });
    post([engine = m_engine, generation] { engine->unload(generation); });
}

int32_t PlayerController::state() const {
    return m_status.load().state;
}

int32_t PlayerController::currentSecond(int32_t handle) const {
    if (!isOpen(handle))
        return 0;
    return static_cast<int32_t>(m_status.load().positionMs / 1000);
}

} // namespace quavix::player
