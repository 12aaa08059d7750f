// The ringtone's level: a fixed gain followed by a look-ahead peak limiter, shared by the converter
// (which writes it) and the preview player (which plays it), so that what is heard is what is made,
// sample for sample.
//
// The limiter works frame by frame and hands each frame on LookAhead - 1 frames after it came in. Its
// gain is built in three steps, all in linear amplitude:
//  1. need[n]: the gain that brings frame n's highest sample down to the ceiling (1 when it is below);
//  2. hold[n]: the least need[] over the frames n .. n + L - 1 still to come (L frames of look-ahead),
//     followed by a one-pole release back towards 1 once the peak has passed;
//  3. gain[n]: the mean of hold[] over the last L frames.
// Every value in that mean was held for the frame of the peak, so the gain at a peak never exceeds its
// need, while the mean turns the hold into a ramp: the gain moves by at most 1/L from one frame to the
// next (attack = L frames), so it never steps and does not distort. Given the same frames from the same
// start, the result does not depend on how they are split into blocks.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace quavix::engines {

struct LevelSettings {
    // The ceiling for the highest sample after the limiter. Below -1 dBTP with room for the peaks
    // between samples and those the AAC encoder adds; the converter lowers it if the encoded file
    // still comes out higher.
    static constexpr double DefaultCeilingDb = -1.5;
    static constexpr double AttackMs = 5.0;
    static constexpr double ReleaseMs = 80.0;
    // The most a segment is raised: more would lift mostly noise.
    static constexpr double MaxGainDb = 24.0;
    // The measured true peak the encoded ringtone may reach.
    static constexpr double TruePeakLimitDb = -1.0;

    double gainDb = 0.0;
    double ceilingDb = DefaultCeilingDb;
};

// The gain that brings a segment measured at `measuredLufs` to `targetLufs`.
[[nodiscard]] inline double levelGainDb(double targetLufs, double measuredLufs) {
    return targetLufs - measuredLufs;
}

[[nodiscard]] double dbToGain(double db);

class PeakLimiter {
  public:
    PeakLimiter(int channels, int sampleRate, const LevelSettings &settings);

    // Frames of delay from input to output (the look-ahead).
    [[nodiscard]] int delay() const { return m_lookAhead - 1; }
    [[nodiscard]] int lookAhead() const { return m_lookAhead; }

    // Takes `count` frames of planar float samples, `planes[c][offset ..]`, and appends the frames that
    // are ready to `out` (one vector per channel). Returns the number appended.
    int process(const float *const *planes, int offset, int count, std::vector<std::vector<float>> &out);
    // Hands on the frames still held, as if silence followed. The limiter can then be used again only
    // after reset().
    int finish(std::vector<std::vector<float>> &out);
    // Forgets everything, as if new.
    void reset();
    // Moves the fixed gain to `gainDb` in even steps over the next `glideFrames` frames taken (at once
    // for 0), so that a change while playing does not click.
    void setGainDb(double gainDb, int glideFrames);

    // The least gain applied so far (1 when nothing was limited), before the fixed gain.
    [[nodiscard]] double leastGain() const { return m_leastGain; }
    // The gains applied to the frames handed on so far, when recording is on (for tests and the bench).
    void recordGains(bool on) { m_record = on; }
    [[nodiscard]] const std::vector<float> &recordedGains() const { return m_recorded; }

  private:
    void push(const float *frame, double need, std::vector<std::vector<float>> &out);

    int m_channels;
    int m_lookAhead;
    double m_gain;
    double m_gainTarget;
    double m_gainStep = 0.0;
    int m_glideLeft = 0;
    double m_ceiling;
    double m_releaseCoef;

    // Frames waiting for their gain (gained already), as a ring of m_lookAhead frames.
    std::vector<float> m_pending;
    int64_t m_in = 0; // frames taken so far, real and padded
    // Monotonic queue of (frame, need) for the least need over the look-ahead.
    std::deque<std::pair<int64_t, double>> m_needs;
    // The last L hold values and their sum.
    std::vector<double> m_holds;
    double m_holdSum = 0.0;
    double m_hold = 1.0;
    double m_leastGain = 1.0;
    bool m_record = false;
    std::vector<float> m_recorded;
    std::vector<float> m_frame;
};

} // namespace quavix::engines
