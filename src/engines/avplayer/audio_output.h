// Where decoded PCM goes: the default audio device through QAudioSink, or a silent clock when there is none.
#pragma once

#include "audio_decoder.h"
#include "player_clock.h"

#include <QAudioDevice>
#include <QAudioFormat>

#include <chrono>
#include <cstdint>
#include <memory>

class QAudioSink;
class QIODevice;

namespace quavix::player {

// Audio queued ahead of what is heard. Small enough that a pause or a seek is not late, large enough that the
// player's thread may be late by a tick or two without a gap.
inline constexpr int64_t kOutputBufferUs = 200000;

// One output for one open file. A run is the stretch of audio from one start position: a seek ends the run
// and begins another, so nothing queued before the seek is heard.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Starts a new run. False when the output cannot play.
    virtual bool begin() = 0;
    // Ends the run at once, dropping what is queued.
    virtual void end() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Frames that can be written now without waiting.
    virtual int64_t framesFree() = 0;
    // Queues frames; returns how many were taken.
    virtual int64_t write(const uint8_t *data, int64_t frames) = 0;
    // Microseconds of the run that have been heard so far (the output's latency allowed for).
    virtual int64_t heardUs() = 0;
    // The device went away while playing (the sound server quit, the stream failed).
    virtual bool failed() = 0;
    [[nodiscard]] virtual bool isDevice() const = 0;
};

// Plays nothing: the player's clock consumes the queued frames at real speed, so positions, pauses and the
// end behave as with a device.
class SilentOutput final : public AudioOutput {
  public:
    explicit SilentOutput(int sampleRate);
    bool begin() override;
    void end() override;
    void pause() override;
    void resume() override;
    int64_t framesFree() override;
    int64_t write(const uint8_t *data, int64_t frames) override;
    int64_t heardUs() override;
    bool failed() override { return false; }
    [[nodiscard]] bool isDevice() const override { return false; }

  private:
    void advance();

    int m_sampleRate;
    int64_t m_bufferFrames;
    int64_t m_writtenFrames = 0;
    int64_t m_consumedUs = 0;
    PlayerClock::time_point m_last;
    bool m_running = false;
    bool m_paused = false;
};

// The default audio output through QAudioSink in push mode. Lives on the player's thread, which runs the
// event loop that the sink needs.
class SinkOutput final : public AudioOutput {
  public:
    // Returns nullptr when there is no audio output device.
    static std::unique_ptr<SinkOutput> create(int sampleRate, int channels, PcmFormat *chosen);
    ~SinkOutput() override;
    bool begin() override;
    void end() override;
    void pause() override;
    void resume() override;
    int64_t framesFree() override;
    int64_t write(const uint8_t *data, int64_t frames) override;
    int64_t heardUs() override;
    bool failed() override;
    [[nodiscard]] bool isDevice() const override { return true; }
    [[nodiscard]] QString deviceName() const { return m_device.description(); }

  private:
    SinkOutput(const QAudioDevice &device, const QAudioFormat &format, int bytesPerFrame);

    QAudioDevice m_device;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_io = nullptr; // owned by the sink, valid during a run
    int m_bytesPerFrame;
    int m_sampleRate;
    int64_t m_writtenFrames = 0;
    bool m_writeFailed = false;
};

} // namespace quavix::player
