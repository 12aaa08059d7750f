// Records a PulseAudio source (a sink's monitor) through libpulse for the preview-player tests, keeping for
// every sample the time it was played.
//
// Unlike parec, the recorder can leave the sink's state alone: it does not keep the sink from suspending
// (PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND) and, unless asked, asks for no latency, so the sink keeps the buffer
// that its own streams set. Only then does a test hear what a preview on an idle or suspended output sounds
// like. The recording runs on libpulse's own thread, so the time a block arrives does not depend on the test.
#pragma once

#include <QElapsedTimer>

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace avplayertest {

class PulseRecorder {
  public:
    static constexpr int kRate = 44100;

    explicit PulseRecorder(const QElapsedTimer &clock) : m_clock(clock) {}
    ~PulseRecorder() {
        if (!m_loop)
            return;
        pa_threaded_mainloop_stop(m_loop);
        if (m_stream) {
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_threaded_mainloop_free(m_loop);
    }
    PulseRecorder(const PulseRecorder &) = delete;
    PulseRecorder &operator=(const PulseRecorder &) = delete;

    // Connects to the server of PULSE_SERVER and records `source` as mono 16-bit at kRate. lowLatency asks
    // for 10 ms, which sets the sink's latency too; without it the sink's latency is left as its streams set
    // it. Returns once the recording stream is ready, false when it cannot be had within 5 s.
    bool start(const char *source, bool lowLatency) {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0)
            return false;
        Lock lock(m_loop);
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "quavix-test-recorder");
        if (!m_context)
            return false;
        pa_context_set_state_callback(m_context, &PulseRecorder::onStateChange, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
            return false;
        if (!waitUntil([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; }))
            return false;
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
        m_stream = pa_stream_new(m_context, "quavix-test-monitor", &format, nullptr);
        if (!m_stream)
            return false;
        pa_stream_set_state_callback(m_stream, &PulseRecorder::onStateChange, this);
        pa_stream_set_read_callback(m_stream, &PulseRecorder::onRead, this);
        pa_buffer_attr attr{};
        attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(pa_usec_to_bytes(10000, &format));
        const auto flags = pa_stream_flags_t(PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND |
                                             (lowLatency ? PA_STREAM_ADJUST_LATENCY : PA_STREAM_NOFLAGS));
        if (pa_stream_connect_record(m_stream, source, &attr, flags) < 0)
            return false;
        return waitUntil([this] { return pa_stream_get_state(m_stream) == PA_STREAM_READY; });
    }

    // Index of the first sample from `from` on whose level reaches `threshold`, or -1.
    [[nodiscard]] qsizetype firstAbove(double threshold, qsizetype from = 0) const {
        Lock lock(m_loop);
        for (qsizetype i = std::max<qsizetype>(from, 0); i < qsizetype(m_samples.size()); ++i)
            if (std::abs(m_samples[size_t(i)]) >= threshold)
                return i;
        return -1;
    }
    [[nodiscard]] double peak(qsizetype from, qsizetype to) const {
        Lock lock(m_loop);
        double p = 0;
        for (qsizetype i = std::max<qsizetype>(from, 0); i < to && i < qsizetype(m_samples.size()); ++i)
            p = std::max(p, double(std::abs(m_samples[size_t(i)])));
        return p;
    }
    // The samples from `from` on, at most `count` of them.
    [[nodiscard]] std::vector<double> samples(qsizetype from, qsizetype count) const {
        Lock lock(m_loop);
        std::vector<double> out;
        for (qsizetype i = std::max<qsizetype>(from, 0); i < from + count && i < qsizetype(m_samples.size());
             ++i)
            out.push_back(m_samples[size_t(i)]);
        return out;
    }
    [[nodiscard]] qsizetype size() const {
        Lock lock(m_loop);
        return qsizetype(m_samples.size());
    }
    [[nodiscard]] qint64 playedNs(qsizetype i) const {
        Lock lock(m_loop);
        return m_playedNs[size_t(i)];
    }
    // Index of the first sample recorded after the sample played at the given time (blocks a rewind rendered
    // again overlap in time), or size().
    [[nodiscard]] qsizetype indexAt(qint64 ns) const {
        Lock lock(m_loop);
        const auto it =
            std::find_if(m_playedNs.begin(), m_playedNs.end(), [ns](qint64 t) { return t >= ns; });
        return qsizetype(it - m_playedNs.begin());
    }

  private:
    struct Lock {
        explicit Lock(pa_threaded_mainloop *loop) : m_loop(loop) {
            if (m_loop)
                pa_threaded_mainloop_lock(m_loop);
        }
        ~Lock() {
            if (m_loop)
                pa_threaded_mainloop_unlock(m_loop);
        }
        pa_threaded_mainloop *m_loop;
    };

    // Called with the loop locked; the state callbacks wake it.
    template <typename Done> bool waitUntil(Done done) {
        QElapsedTimer wait;
        wait.start();
        while (!done()) {
            if (wait.elapsed() > 5000 || pa_context_get_state(m_context) == PA_CONTEXT_FAILED ||
                (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_FAILED))
                return false;
            pa_threaded_mainloop_wait(m_loop);
        }
        return true;
    }

    static void onStateChange(pa_context *, void *self) {
        pa_threaded_mainloop_signal(static_cast<PulseRecorder *>(self)->m_loop, 0);
    }
    static void onStateChange(pa_stream *, void *self) {
        pa_threaded_mainloop_signal(static_cast<PulseRecorder *>(self)->m_loop, 0);
    }

    // A null sink renders a block of audio from the present moment on and its monitor hands the block over at
    // once: a block's first sample is played when the block arrives, and each next one a sample period later.
    // Blocks are told apart by a pause in the arrivals. A block rendered again after the sink rewound (a new
    // stream came) starts at its own arrival, so the time of the audio heard after it does not drift.
    static void onRead(pa_stream *stream, size_t, void *self) {
        auto *recorder = static_cast<PulseRecorder *>(self);
        const void *data = nullptr;
        size_t bytes = 0;
        while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
            const qint64 arrivedNs = recorder->m_clock.nsecsElapsed();
            if (arrivedNs - recorder->m_lastArrivalNs > kBlockGapNs) {
                recorder->m_blockStartNs = arrivedNs;
                recorder->m_blockSamples = 0;
            }
            recorder->m_lastArrivalNs = arrivedNs;
            const auto *samples = static_cast<const int16_t *>(data);
            for (size_t i = 0; i < bytes / 2; ++i) {
                recorder->m_samples.push_back(samples ? samples[i] / 32768.0f : 0.0f); // a hole is silence
                recorder->m_playedNs.push_back(recorder->m_blockStartNs +
                                               recorder->m_blockSamples++ * 1000000000LL / kRate);
            }
            pa_stream_drop(stream);
        }
    }

    static constexpr qint64 kBlockGapNs = 500'000;

    const QElapsedTimer &m_clock;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    std::vector<float> m_samples;
    std::vector<qint64> m_playedNs;
    qint64 m_lastArrivalNs = -kBlockGapNs - 1;
    qint64 m_blockStartNs = 0;
    qint64 m_blockSamples = 0;
};

} // namespace avplayertest
