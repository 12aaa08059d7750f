// Loudness as broadcasters measure it (ITU-R BS.1770, EBU R128): integrated loudness in LUFS and true
// peak in dBTP, by libebur128. libebur128 is used rather than FFmpeg's ebur128 filter because it takes
// samples straight from the buffers the engines already hold, with no filter graph to build per
// measurement, and reports the true peak of each channel on its own.
#pragma once

#include <ebur128.h>

#include <memory>

namespace quavix::engines {

struct LoudnessReading {
    // -infinity for silence (nothing above the absolute gate)
    double integratedLufs = 0.0;
    // dB relative to full scale, oversampled; -infinity for digital silence
    double truePeakDb = 0.0;
};

class LoudnessMeter {
  public:
    // Fails (valid() is false) only when libebur128 refuses the format or memory runs out.
    // Without `truePeak` only the loudness is measured (the oversampling for the true peak is most of
    // the work), and the true peak reads as the highest sample.
    LoudnessMeter(int channels, int sampleRate, bool truePeak = true);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter &) = delete;
    LoudnessMeter &operator=(const LoudnessMeter &) = delete;

    [[nodiscard]] bool valid() const { return m_state != nullptr; }
    // Adds `count` frames of interleaved float samples.
    bool addInterleaved(const float *frames, size_t count);
    // Adds `count` frames of planar float samples from `offset` on, each multiplied by
    // gains[i] (when given), the i-th of these frames' gains.
    bool addPlanar(const float *const *planes, size_t offset, size_t count, const double *gains = nullptr);

    [[nodiscard]] LoudnessReading reading() const;

  private:
    ebur128_state *m_state = nullptr;
    int m_channels;
    bool m_truePeak;
    std::unique_ptr<float[]> m_scratch;
};

} // namespace quavix::engines
