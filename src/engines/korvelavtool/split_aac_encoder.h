// The ringtone's AAC on two cores: one encoder takes the cut from its first sample, a second one starts
// a little before the middle (its lead-in lets its rate control and psychoacoustic state settle on the
// same sound), and the file takes the first encoder's frames up to a join and the second's after it.
// An AAC frame is decoded on its own and only overlaps its neighbours' windows, so the frames around the
// join decode as they would from one encoder wherever both encoders chose long windows of the same
// shape there; the join is placed at the first such frame from the middle on, found from the window
// each encoder wrote into its frames. Where none is found soon enough (a run of attacks), or the input
// ends first, the first encoder goes on alone and the file is the one-encoder file.
//
// The first encoder's frames before the join are exactly the one-encoder file's; priming (1024 samples)
// and length come from the first and the second encoder's own timestamps, which follow the samples.
#pragma once

#include "aac_encoder.h"
#include "aac_error_meter.h"
#include "aac_window.h"
#include "ringtone_join.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quavix::korvel {

class SplitAacEncoder {
  public:
    // True when a cut of `samples` output samples is encoded in two halves: longer than a few seconds,
    // short enough to be held in memory, one or two channels, and not switched off by
    // setEncodeInHalves(false) (for the tests and the benchmark).
    static bool suits(int64_t samples, int rate, int channels);

    // `samples`: the most samples write() will be given.
    SplitAacEncoder(int channels, int rate, int bitRate, int64_t samples, const std::atomic<bool> &cancel);
    // Stops both encoders if they still run.
    ~SplitAacEncoder();
    SplitAacEncoder(const SplitAacEncoder &) = delete;
    SplitAacEncoder &operator=(const SplitAacEncoder &) = delete;

    // Sets both encoders up and starts them. Returns 0 or a KORVEL_ERROR_ code.
    int start(bool globalHeader);
    // The first encoder, which describes the stream for the container.
    [[nodiscard]] const AVCodecContext *context() const { return m_halves[0].encoder.context(); }

    // Takes `count` samples of every plane from sample `offset` on. Returns 0 or a KORVEL_ERROR_ code.
    int write(uint8_t *const *planes, int offset, int count);
    // Ends the input, waits for both encoders (telling `progress` how far they are, 0 to 1) and hands
    // the stream's packets to `sink` in order. A failure in either encoder fails the whole.
    int finish(const std::function<void(double)> &progress, const AacEncoder::PacketSink &sink);

    // Share of the encoding done, 0 to 1.
    [[nodiscard]] double encodedFraction() const;

  private:
    struct Packet {
        libav::PacketPtr packet;
        AacWindow window;
    };
    struct Half {
        AacEncoder encoder;
        AacErrorMeter meter;         // its error where the join is looked for
        std::vector<Packet> packets; // the stream's packets from `firstPacket` on
        int64_t firstPacket = 0;
        int64_t published = 0;          // second half: packets whose windows the first half may read
        std::atomic<int64_t> frames{0}; // frames encoded
        int result = 0;
        bool done = false;
        std::thread thread;
    };

    int runFirst();
    int runSecond();
    // Waits until the input holds `end` samples or has ended; the samples available, or -1 to stop.
    int64_t waitForInput(int64_t end);
    bool stopping() const;
    // Decides on a join at packet `at` (the first packet of the second half); waits for the second half
    // to have made the packets it needs. 1: join, 0: not here, -1: never (it stopped or ended first).
    int joinsAt(int64_t at);
    int encodeFrame(Half &half, int64_t from, int count);
    AacEncoder::PacketSink keeper(Half &half);

    const int m_channels;
    const int m_rate;
    const int m_bitRate;
    const int64_t m_capacity;
    const std::atomic<bool> &m_cancel;
    const int64_t m_framesTotal;
    int64_t m_nominalJoin = 0; // packet the second half is meant to take over at
    int64_t m_secondStart = 0; // frame the second encoder starts at (its lead-in before the join)
    int64_t m_plannedFrames = 1;

    std::vector<std::vector<float>> m_samples; // per channel, filled by write()
    std::vector<uint8_t *> m_planes;
    int64_t m_written = 0; // the producer's count

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int64_t m_available = 0; // samples the encoders may read
    bool m_inputEnded = false;
    std::atomic<bool> m_stop{false};          // also read between frames without the lock
    std::atomic<bool> m_secondDropped{false}; // no join: the first encoder goes on alone
    std::atomic<int64_t> m_join{-1};          // the first packet of the second half, once decided

    Half m_halves[2];
};

} // namespace quavix::korvel
