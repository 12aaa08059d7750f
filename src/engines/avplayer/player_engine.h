// The player itself: runs on the library's own thread, decodes, feeds the output and reports the status.
#pragma once

#include "audio_decoder.h"
#include "audio_output.h"
#include "fade_curve.h"
#include "level_limiter.h"
#include "player_clock.h"
#include "player_status.h"
#include "sink_standby.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

namespace quavix::player {

// Each public method is one command of the caller, carried out on the player's thread in the order it was
// given, with the status generation that the command produced. The caller has already set the state code that
// the command leads to; the engine reports positions and the end of the file, and corrects the state where it
// knows better (a pause that came after the end).
class PlayerEngine : public QObject {
    Q_OBJECT
  public:
    // exitHook stops the player's thread when the process exits without destroying its QCoreApplication; it
    // is registered with std::atexit so that it runs before the audio system's own clean-up.
    PlayerEngine(PlayerStatus *status, void (*exitHook)());
    ~PlayerEngine() override;

    void warmUp(bool silent);
    void load(uint16_t generation, std::shared_ptr<AudioDecoder> decoder, bool silent);
    void unload(uint16_t generation);
    void play(uint16_t generation, int64_t fromUs, int64_t endUs);
    void seek(uint16_t generation, int64_t positionUs);
    void pause(uint16_t generation);
    void resume(uint16_t generation);
    void stop(uint16_t generation);
    // Confines playback to firstSample .. endSample at VIDEOPLAYER_SEGMENT_RATE; endSample 0 lifts it.
    void setSegment(uint16_t generation, int64_t firstSample, int64_t endSample);
    // Fades the segment in and out (fade_curve.h), lengths at VIDEOPLAYER_SEGMENT_RATE; heard from the
    // next frames decoded on, gliding from the old curve to the new.
    void setFades(int64_t fadeInSamples, int64_t fadeOutSamples);
    // Plays at the ringtone's level: `gainDb`, then the look-ahead limiter (level_limiter.h), before
    // the fades; off, every sample as decoded. Heard from the next frames decoded on, the gain gliding.
    void setLevel(bool enabled, double gainDb);
    // True when the open file plays on an audio device, not on the silent clock.
    [[nodiscard]] bool playsOnDevice() const { return m_output && m_output->isDevice(); }
    void shutdown();
    // Lets a playing player follow its clock now rather than at its next tick.
    void catchUp();

  private:
    enum class Mode { Idle, Stopped, Playing, Paused };
    using Clock = std::chrono::steady_clock;
    using PlayerTime = PlayerClock::time_point;

    void tick();
    void armSettle();
    void startRun();
    void endRun();
    void feed();
    // The segment's fades at the output's rate, for the segment as it is now.
    [[nodiscard]] engines::FadeCurve fadeCurve(int64_t fadeIn, int64_t fadeOut) const;
    // Applies the fades to `frames` decoded frames in m_buffer, which begin at m_runFrame.
    void applyFades(int frames);
    // Runs `frames` decoded frames in m_buffer through the limiter, or (frames < 0) the frames it still
    // holds; leaves what it hands on in m_buffer and returns how many.
    int applyLevel(int frames);
    void finish();
    void goSilent(const char *why);
    void registerExitHook(bool afterDeviceStart);
    void standBy();
    [[nodiscard]] int64_t heardUs();
    [[nodiscard]] int32_t stateCode() const;
    void reconcile();
    void publish(int32_t expectedState, int32_t state, int64_t positionUs);

    PlayerStatus *m_status;
    void (*m_exitHook)();
    bool m_exitHookRegistered = false;
    bool m_exitHookAfterDevice = false;
    QTimer m_timer;

    std::shared_ptr<AudioDecoder> m_decoder;
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<SinkStandby> m_standby;
    PcmFormat m_format;
    uint16_t m_generation = 0;
    Mode m_mode = Mode::Idle;

    int64_t m_baseUs = 0; // file position of the run's first frame (or of the next run)
    int64_t m_endUs = 0;  // end of the playback range, 0 for the end of the file
    // The segment, in samples at VIDEOPLAYER_SEGMENT_RATE and in microseconds; m_segmentEnd is 0 for none.
    int64_t m_segmentFirst = 0;
    int64_t m_segmentEnd = 0;
    int64_t m_segmentFirstUs = 0;
    int64_t m_segmentEndUs = 0;
    bool m_runActive = false;
    bool m_needSeek = true;
    PlayerTime m_settleUntil;    // on the player's clock
    int64_t m_writtenFrames = 0; // audio frames the output took in this run
    int64_t m_paddingFrames = 0; // silence after the end, so the device plays out what it holds
    bool m_decoderDone = false;
    // The fades, in samples at VIDEOPLAYER_SEGMENT_RATE, and the ones before the last change while the
    // level still glides from them (m_glideLeft output frames more).
    int64_t m_fadeIn = 0;
    int64_t m_fadeOut = 0;
    int64_t m_oldFadeIn = 0;
    int64_t m_oldFadeOut = 0;
    int64_t m_glideLeft = 0;
    int64_t m_runFrame = 0; // file position, in output frames, of the next frame decoded in this run
    std::vector<uint8_t> m_buffer;
    bool m_levelOn = false;
    double m_levelGainDb = 0.0;
    std::unique_ptr<engines::PeakLimiter> m_limiter; // during a run at a level
    std::vector<float> m_levelIn;                    // one plane after another
    std::vector<std::vector<float>> m_levelOut;
    std::vector<uint8_t> m_pending; // decoded frames the output did not take yet
    int64_t m_lastHeardUs = -1;
    Clock::time_point m_lastProgress;
    Clock::time_point m_deviceClosedAt; // when a run on the audio device last ended
};

} // namespace quavix::player
