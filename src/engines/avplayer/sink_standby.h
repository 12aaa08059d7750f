// A paused stream held open on the default audio output while the player lives, so that a preview is heard at
// once even when the output has been idle.
#pragma once

#include <memory>

class QAudioSink;

namespace quavix::player {

// PulseAudio sizes an output's buffer by the latency that its streams ask for, paused streams included. With
// no stream at all, an idle output queues up to two seconds of silence ahead, and a new stream waits behind
// that queue: the first sound came 0.1 to 1.7 s after Play. A paused stream asking for the preview's own
// latency keeps the queue that short, so a new preview's stream is heard within a few tens of milliseconds.
// A paused stream plays nothing and does not keep the device from suspending.
class SinkStandby {
  public:
    // nullptr when there is no audio output or its stream does not open.
    static std::unique_ptr<SinkStandby> create();
    ~SinkStandby();
    SinkStandby(const SinkStandby &) = delete;
    SinkStandby &operator=(const SinkStandby &) = delete;

    // False once the stream has gone (the sound server quit).
    [[nodiscard]] bool standing() const;

  private:
    explicit SinkStandby(std::unique_ptr<QAudioSink> sink);
    std::unique_ptr<QAudioSink> m_sink;
};

} // namespace quavix::player
