#include "player_engine.h"
#include "AVPlayer.h"
#include "player_log.h"

#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace quavix::player {

namespace {
using namespace std::chrono_literals;

// How often the output is fed and the position reported.
constexpr auto kTickInterval = 10ms;
// A run starts this long after the last Play or Seek. The program starts a preview with Play from 0 and a
// Seek to the selection right after it: the beginning of the file must not be heard in between.
constexpr auto kSettle = 30ms;
// An output that takes no audio for this long while playing is given up for the silent clock (a device that
// hangs would otherwise hold the position, and the preview, for ever).
constexpr auto kStallLimit = 5s;
constexpr int kChunkFrames = 4096;
// How long the sound server is given to finish with a closed stream before the process may exit.
constexpr auto kDeviceQuiet = 150ms;
// Silence written after the last frame, so that a device that only starts once its buffer is full
// (PulseAudio's pre-buffering) plays out a short remainder too.
constexpr int64_t kPaddingUs = 250000;
// A change of the fades glides from the old gain to the new over this long: a step would click.
constexpr int64_t kFadeGlideUs = 10000;

int64_t frameUs(int64_t frames, int rate) {
    return av_rescale(frames, 1000000, rate);
}
} // namespace

PlayerEngine::PlayerEngine(PlayerStatus *status, void (*exitHook)())
    : m_status(status), m_exitHook(exitHook), m_timer(this) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickInterval);
    connect(&m_timer, &QTimer::timeout, this, &PlayerEngine::tick);
}

PlayerEngine::~PlayerEngine() = default;

// std::atexit runs the hooks in the reverse order of registration, together with the destructors of
// function-local statics, Qt's global statics among them. Qt Multimedia creates its statics (the PulseAudio
// engine) when the first sink is made and started, so the hook is registered again once a sink has started:
// it then stops this thread before those statics are destroyed under it.
void PlayerEngine::registerExitHook(bool afterDeviceStart) {
    bool &done = afterDeviceStart ? m_exitHookAfterDevice : m_exitHookRegistered;
    if (done || !m_exitHook)
        return;
    done = true;
    std::atexit(m_exitHook);
}

// Loads the audio system on this thread before the first file and stands by on the output, so that the first
// preview is heard at once.
void PlayerEngine::warmUp(bool silent) {
    registerExitHook(false);
    if (!silent) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        qCDebug(lcPlayer) << "default audio output:"
                          << (device.isNull() ? QStringLiteral("none") : device.description());
        standBy();
    }
}

// Opens the standby stream where there is none (the output may have come up since), and lets a dead one go.
void PlayerEngine::standBy() {
    if (m_standby && m_standby->standing())
        return;
    if (m_standby) {
        m_standby.reset();
        m_deviceClosedAt = Clock::now();
    }
    m_standby = SinkStandby::create();
    if (m_standby)
        registerExitHook(true);
    qCDebug(lcPlayer) << (m_standby ? "standing by on the audio output" : "no standby stream");
}

void PlayerEngine::load(uint16_t generation, std::shared_ptr<AudioDecoder> decoder, bool silent) {
    unload(generation);
    m_generation = generation;
    // The ringtone's rate and channels, converted as the ringtone's are: what is heard is what it holds.
    const int channels = 2;
    m_format = PcmFormat{VIDEOPLAYER_SEGMENT_RATE, channels, AV_SAMPLE_FMT_FLT};
    if (!silent) {
        standBy();
        PcmFormat chosen;
        if (auto sink = SinkOutput::create(m_format.sampleRate, channels, &chosen)) {
            qCDebug(lcPlayer) << "output: audio device" << sink->deviceName() << chosen.sampleRate << "Hz"
                              << chosen.channels << "channels";
            m_format = chosen;
            m_output = std::move(sink);
        } else {
            qCDebug(lcPlayer) << "output: silent clock (no audio output device)";
        }
    } else {
        qCDebug(lcPlayer) << "output: silent clock (asked for)";
    }
    if (!m_output)
        m_output = std::make_unique<SilentOutput>(m_format.sampleRate);
    decoder->setOutputFormat(m_format);
    m_decoder = std::move(decoder);
    m_buffer.resize(static_cast<size_t>(kChunkFrames) * m_format.bytesPerFrame());
    m_mode = Mode::Stopped;
    m_baseUs = 0;
    m_needSeek = true;
    m_segmentFirst = m_segmentEnd = m_segmentFirstUs = m_segmentEndUs = 0;
    m_fadeIn = m_fadeOut = m_oldFadeIn = m_oldFadeOut = m_glideLeft = 0;
    reconcile();
}

void PlayerEngine::unload(uint16_t generation) {
    m_generation = generation;
    endRun();
    m_timer.stop();
    m_output.reset();
    m_decoder.reset();
    m_pending.clear();
    m_mode = Mode::Idle;
}

// Runs when the process ends. Qt 6.4's PulseAudio engine tears its connection down at exit while its
// main-loop thread still runs; if the server is still answering our stream's close at that moment, libpulse
// aborts (seen once in 60 exits while playing; none in 80 with this pause). The server gets a moment after a
// stream was closed.
void PlayerEngine::shutdown() {
    endRun();
    m_timer.stop();
    m_output.reset();
    m_decoder.reset();
    m_mode = Mode::Idle;
    if (m_standby) {
        m_standby.reset();
        m_deviceClosedAt = Clock::now();
    }
    const auto quiet = m_deviceClosedAt + kDeviceQuiet;
    if (Clock::now() < quiet)
        std::this_thread::sleep_until(quiet);
}

void PlayerEngine::play(uint16_t generation, int64_t fromUs, int64_t endUs) {
    m_generation = generation;
    if (!m_decoder)
        return;
    endRun();
    m_endUs = endUs;
    m_baseUs = fromUs;
    m_needSeek = true;
    m_mode = Mode::Playing;
    armSettle();
    reconcile();
}

void PlayerEngine::seek(uint16_t generation, int64_t positionUs) {
    m_generation = generation;
    if (!m_decoder)
        return;
    // Whatever the output still holds belongs to the old position: it is dropped, never heard.
    endRun();
    m_baseUs = positionUs;
    m_needSeek = true;
    if (m_mode == Mode::Playing)
        armSettle();
    reconcile();
}

void PlayerEngine::pause(uint16_t generation) {
    m_generation = generation;
    if (m_mode == Mode::Playing) {
        if (m_runActive)
            m_output->pause();
        m_mode = Mode::Paused;
        m_timer.stop();
        publish(VIDEOPLAYER_PAUSED, VIDEOPLAYER_PAUSED, heardUs());
    }
    reconcile();
}

void PlayerEngine::resume(uint16_t generation) {
    m_generation = generation;
    if (m_mode == Mode::Paused) {
        m_mode = Mode::Playing;
        if (m_runActive) {
            m_output->resume();
            m_lastProgress = Clock::now();
            m_timer.start();
        } else {
            armSettle();
        }
    }
    reconcile();
}

void PlayerEngine::stop(uint16_t generation) {
    m_generation = generation;
    if (m_mode == Mode::Playing || m_mode == Mode::Paused) {
        const int64_t heard = heardUs();
        endRun();
        m_baseUs = heard;
        m_mode = Mode::Stopped;
        m_timer.stop();
        publish(VIDEOPLAYER_STOPPED, VIDEOPLAYER_STOPPED, heard);
    }
    reconcile();
}

void PlayerEngine::setSegment(uint16_t generation, int64_t firstSample, int64_t endSample) {
    m_generation = generation;
    m_segmentFirst = firstSample;
    m_segmentEnd = endSample;
    m_segmentFirstUs = av_rescale(firstSample, 1000000, VIDEOPLAYER_SEGMENT_RATE);
    m_segmentEndUs = av_rescale(endSample, 1000000, VIDEOPLAYER_SEGMENT_RATE);
    if (!m_decoder)
        return;
    if (m_mode == Mode::Playing || m_mode == Mode::Paused) {
        const int32_t before = stateCode();
        const int64_t heard = heardUs();
        if (m_segmentEnd > 0 && heard >= m_segmentEndUs) {
            // Already at or past the new end: playback ends there, as at the end of the segment.
            endRun();
            m_baseUs = m_segmentEndUs;
            m_mode = Mode::Stopped;
            m_timer.stop();
            publish(before, VIDEOPLAYER_STOPPED, m_baseUs);
        } else if (m_runActive) {
            // What is queued was decoded up to the old end: the run goes on from where it is heard, with
            // the new end.
            endRun();
            m_baseUs = heard;
            if (m_mode == Mode::Playing)
                armSettle();
        }
    }
    reconcile();
}

void PlayerEngine::setFades(int64_t fadeInSamples, int64_t fadeOutSamples) {
    if (fadeInSamples == m_fadeIn && fadeOutSamples == m_fadeOut)
        return;
    // Frames already decoded keep their gain; the next ones glide to the new curve.
    m_oldFadeIn = m_fadeIn;
    m_oldFadeOut = m_fadeOut;
    m_fadeIn = fadeInSamples;
    m_fadeOut = fadeOutSamples;
    m_glideLeft =
        m_runActive && m_format.sampleRate > 0 ? av_rescale(kFadeGlideUs, m_format.sampleRate, 1000000) : 0;
}

void PlayerEngine::setLevel(bool enabled, double gainDb) {
    m_levelOn = enabled;
    m_levelGainDb = gainDb;
    if (!m_runActive || m_format.sampleRate <= 0)
        return;
    const int glide = static_cast<int>(av_rescale(kFadeGlideUs, m_format.sampleRate, 1000000));
    if (!m_limiter && enabled) {
        // The limiter joins a running preview at unity gain and glides to the level.
        m_limiter = std::make_unique<engines::PeakLimiter>(m_format.channels, m_format.sampleRate,
                                                           engines::LevelSettings{});
    }
    // Turned off, the limiter stays to the run's end at unity gain: dropping it would drop what it holds.
    if (m_limiter)
        m_limiter->setGainDb(enabled ? gainDb : 0.0, glide);
}

int PlayerEngine::applyLevel(int frames) {
    const int channels = m_format.channels;
    const bool isFloat = m_format.sampleFormat == AV_SAMPLE_FMT_FLT;
    for (auto &plane : m_levelOut)
        plane.clear();
    if (frames < 0) {
        m_limiter->finish(m_levelOut);
    } else {
        m_levelIn.resize(static_cast<size_t>(frames) * channels);
        std::vector<const float *> planes(static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c) {
            float *plane = m_levelIn.data() + static_cast<size_t>(c) * frames;
            planes[static_cast<size_t>(c)] = plane;
            for (int f = 0; f < frames; ++f) {
                const size_t at = static_cast<size_t>(f) * channels + c;
                plane[f] = isFloat ? reinterpret_cast<const float *>(m_buffer.data())[at]
                                   : reinterpret_cast<const int16_t *>(m_buffer.data())[at] / 32768.0f;
            }
        }
        m_limiter->process(planes.data(), 0, frames, m_levelOut);
    }
    const int out = m_levelOut.empty() ? 0 : static_cast<int>(m_levelOut[0].size());
    for (int f = 0; f < out; ++f) {
        for (int c = 0; c < channels; ++c) {
            const float v = m_levelOut[static_cast<size_t>(c)][static_cast<size_t>(f)];
            const size_t at = static_cast<size_t>(f) * channels + c;
            if (isFloat)
                reinterpret_cast<float *>(m_buffer.data())[at] = v;
            else
                reinterpret_cast<int16_t *>(m_buffer.data())[at] =
                    static_cast<int16_t>(std::clamp<long>(std::lrint(v * 32768.0f), -32768, 32767));
        }
    }
    return out;
}

engines::FadeCurve PlayerEngine::fadeCurve(int64_t fadeIn, int64_t fadeOut) const {
    const int rate = m_format.sampleRate;
    const int64_t first = engines::FadeCurve::rescale(m_segmentFirst, rate, VIDEOPLAYER_SEGMENT_RATE);
    const int64_t end = engines::FadeCurve::rescale(m_segmentEnd, rate, VIDEOPLAYER_SEGMENT_RATE);
    return {end - first, engines::FadeCurve::rescale(fadeIn, rate, VIDEOPLAYER_SEGMENT_RATE),
            engines::FadeCurve::rescale(fadeOut, rate, VIDEOPLAYER_SEGMENT_RATE)};
}

void PlayerEngine::applyFades(int frames) {
    const int64_t runFrame = m_runFrame;
    m_runFrame += frames;
    if (m_segmentEnd <= 0)
        return;
    const engines::FadeCurve curve = fadeCurve(m_fadeIn, m_fadeOut);
    const engines::FadeCurve old = fadeCurve(m_oldFadeIn, m_oldFadeOut);
    if (curve.flat() && (m_glideLeft <= 0 || old.flat())) {
        m_glideLeft = std::max<int64_t>(0, m_glideLeft - frames);
        return;
    }
    const int64_t first =
        engines::FadeCurve::rescale(m_segmentFirst, m_format.sampleRate, VIDEOPLAYER_SEGMENT_RATE);
    const int64_t glideFrames = std::max<int64_t>(av_rescale(kFadeGlideUs, m_format.sampleRate, 1000000), 1);
    const int channels = m_format.channels;
    const bool isFloat = m_format.sampleFormat == AV_SAMPLE_FMT_FLT;
    for (int f = 0; f < frames; ++f) {
        const int64_t i = runFrame + f - first;
        double gain = 1.0;
        if (m_glideLeft > 0) {
            // The old curve's share falls from 1 to 0 over the glide.
            const double w = static_cast<double>(m_glideLeft) / static_cast<double>(glideFrames);
            gain = curve.gain(i) * (1.0 - w) + old.gain(i) * w;
            --m_glideLeft;
        } else if (curve.full(i)) {
            continue;
        } else {
            gain = curve.gain(i);
        }
        if (isFloat) {
            auto *samples = reinterpret_cast<float *>(m_buffer.data()) + static_cast<size_t>(f) * channels;
            for (int c = 0; c < channels; ++c)
                samples[c] = static_cast<float>(samples[c] * gain);
        } else {
            auto *samples = reinterpret_cast<int16_t *>(m_buffer.data()) + static_cast<size_t>(f) * channels;
            for (int c = 0; c < channels; ++c)
                samples[c] = static_cast<int16_t>(std::lrint(samples[c] * gain));
        }
    }
}

void PlayerEngine::armSettle() {
    m_settleUntil = playerNow() + kSettle;
    m_timer.start();
}

void PlayerEngine::startRun() {
    if (m_needSeek) {
        if (m_segmentEnd > 0)
            m_baseUs = std::clamp(m_baseUs, m_segmentFirstUs, m_segmentEndUs);
        m_decoder->seek(m_baseUs, m_endUs);
        // The segment's end, exact to the sample: its last sample is the last one played.
        m_decoder->setEndFrame(
            m_segmentEnd > 0 ? av_rescale(m_segmentEnd, m_format.sampleRate, VIDEOPLAYER_SEGMENT_RATE) : -1);
        m_needSeek = false;
    }
    m_runFrame = av_rescale(m_baseUs, m_format.sampleRate, 1000000);
    m_glideLeft = 0;
    m_limiter.reset();
    if (m_levelOn) {
        engines::LevelSettings level;
        level.gainDb = m_levelGainDb;
        m_limiter = std::make_unique<engines::PeakLimiter>(m_format.channels, m_format.sampleRate, level);
    }
    m_writtenFrames = 0;
    m_paddingFrames = 0;
    m_decoderDone = false;
    m_pending.clear();
    if (!m_output->begin()) {
        qCDebug(lcPlayer) << "the audio device does not start: going on silently";
        m_output = std::make_unique<SilentOutput>(m_format.sampleRate);
        m_output->begin();
    } else if (m_output->isDevice()) {
        registerExitHook(true);
    }
    m_runActive = true;
    m_lastHeardUs = -1;
    m_lastProgress = Clock::now();
}

void PlayerEngine::endRun() {
    if (m_runActive && m_output) {
        m_output->end();
        if (m_output->isDevice())
            m_deviceClosedAt = Clock::now();
    }
    m_runActive = false;
    m_needSeek = true;
    m_pending.clear();
}

int64_t PlayerEngine::heardUs() {
    if (!m_runActive)
        return m_baseUs;
    return m_baseUs + std::min(m_output->heardUs(), frameUs(m_writtenFrames, m_format.sampleRate));
}

void PlayerEngine::catchUp() {
    if (m_mode == Mode::Playing && m_decoder)
        tick();
}

void PlayerEngine::tick() {
    if (m_mode != Mode::Playing || !m_decoder) {
        m_timer.stop();
        return;
    }
    if (!m_runActive) {
        if (playerNow() < m_settleUntil)
            return;
        startRun();
    }
    if (m_output->failed()) {
        goSilent("the audio device was lost");
    }
    feed();

    const int64_t writtenUs = frameUs(m_writtenFrames, m_format.sampleRate);
    const int64_t playedUs = std::min(m_output->heardUs(), writtenUs);
    if (m_decoderDone && m_pending.empty() && playedUs >= writtenUs) {
        finish();
        return;
    }
    const auto now = Clock::now();
    if (playedUs != m_lastHeardUs) {
        m_lastHeardUs = playedUs;
        m_lastProgress = now;
    } else if (m_output->isDevice() && now - m_lastProgress > kStallLimit) {
        goSilent("the audio device stopped playing");
        return;
    }
    publish(VIDEOPLAYER_PLAYING, VIDEOPLAYER_PLAYING, m_baseUs + playedUs);
}

void PlayerEngine::feed() {
    const int bytesPerFrame = m_format.bytesPerFrame();
    const int64_t paddingTarget = av_rescale(kPaddingUs, m_format.sampleRate, 1000000);
    for (;;) {
        if (!m_pending.empty()) {
            const int64_t frames = static_cast<int64_t>(m_pending.size()) / bytesPerFrame;
            const int64_t taken = m_output->write(m_pending.data(), frames);
            m_writtenFrames += taken;
            m_pending.erase(m_pending.begin(), m_pending.begin() + taken * bytesPerFrame);
            if (taken < frames)
                return;
        }
        const int64_t space = std::min<int64_t>(m_output->framesFree(), kChunkFrames);
        if (space <= 0)
            return;
        if (!m_decoderDone) {
            int frames = m_decoder->read(m_buffer.data(), static_cast<int>(space));
            if (frames <= 0 && m_limiter) {
                // The frames the limiter still holds are the segment's last.
                frames = applyLevel(-1);
                m_limiter.reset();
            } else if (frames > 0 && m_limiter) {
                frames = applyLevel(frames);
                if (frames == 0)
                    continue;
            }
            if (frames <= 0) {
                m_decoderDone = true;
                continue;
            }
            applyFades(frames);
            const int64_t taken = m_output->write(m_buffer.data(), frames);
            m_writtenFrames += taken;
            if (taken < frames)
                m_pending.assign(m_buffer.begin() + taken * bytesPerFrame,
                                 m_buffer.begin() + int64_t{frames} * bytesPerFrame);
        } else {
            const int64_t frames = std::min(space, paddingTarget - m_paddingFrames);
            if (frames <= 0)
                return;
            std::memset(m_buffer.data(), 0, static_cast<size_t>(frames) * bytesPerFrame);
            const int64_t taken = m_output->write(m_buffer.data(), frames);
            m_paddingFrames += taken;
            if (taken < frames)
                return;
        }
    }
}

// The last frame has been heard: the file (or the playback range) has ended. A seek beyond the real end of a
// file whose length was only guessed finds no audio there: the position is then where the audio ended.
void PlayerEngine::finish() {
    int64_t endUs = m_baseUs + frameUs(m_writtenFrames, m_format.sampleRate);
    const int64_t audioEndUs = m_decoder->audioEndUs();
    if (audioEndUs >= 0 && audioEndUs < endUs)
        endUs = audioEndUs;
    endRun();
    m_baseUs = endUs;
    m_mode = Mode::Stopped;
    m_timer.stop();
    publish(VIDEOPLAYER_PLAYING, VIDEOPLAYER_STOPPED, endUs);
}

// The device failed while playing: the file goes on from the position heard, on the silent clock.
void PlayerEngine::goSilent(const char *why) {
    qCDebug(lcPlayer) << why << "- going on silently";
    const int64_t heard = heardUs();
    endRun();
    m_output = std::make_unique<SilentOutput>(m_format.sampleRate);
    m_baseUs = heard;
    startRun();
}

int32_t PlayerEngine::stateCode() const {
    switch (m_mode) {
    case Mode::Playing:
        return VIDEOPLAYER_PLAYING;
    case Mode::Paused:
        return VIDEOPLAYER_PAUSED;
    case Mode::Stopped:
        return VIDEOPLAYER_STOPPED;
    case Mode::Idle:
        break;
    }
    return 0;
}

void PlayerEngine::publish(int32_t expectedState, int32_t state, int64_t positionUs) {
    m_status->publish(m_generation, expectedState, state, positionUs / 1000);
}

// After a command: where the caller's state code differs from the player's (a Pause that arrived after the
// file had ended), the player's own state is reported.
void PlayerEngine::reconcile() {
    const PlayerStatus::Snapshot now = m_status->load();
    if (now.generation != m_generation)
        return; // newer commands are on their way
    const int32_t actual = stateCode();
    if (now.state != actual)
        m_status->publish(m_generation, now.state, actual,
                          (m_mode == Mode::Stopped ? m_baseUs / 1000 : now.positionMs));
}

} // namespace quavix::player
