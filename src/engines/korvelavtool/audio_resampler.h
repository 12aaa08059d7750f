// Converts decoded frames of any layout, sample format and rate to one output format, and follows
// streams that change their format midway.
#pragma once

#include "libav_ptr.h"
#include "resampler_setup.h"

#include <cstdint>
#include <vector>

namespace quavix::korvel {

class AudioResampler {
  public:
    AudioResampler(int outChannels, AVSampleFormat outFormat, int outRate);
    ~AudioResampler();
    AudioResampler(const AudioResampler &) = delete;
    AudioResampler &operator=(const AudioResampler &) = delete;

    // True when the converter is set up for frames like this one.
    [[nodiscard]] bool fits(const AVFrame *frame) const;
    // Sets the converter up for frames like this one; a previous set-up must have been drained first.
    // Returns 0 or a negative AVERROR.
    int configure(const AVFrame *frame);
    [[nodiscard]] bool configured() const { return m_swr != nullptr; }

    // Converts `count` samples of the frame from sample `offset` on. Returns the number of output samples,
    // left in output(), or a negative AVERROR.
    int convert(const AVFrame *frame, int offset, int count);
    // Returns the samples the converter still holds (its filter delay), left in output().
    int drain();

    [[nodiscard]] uint8_t *const *output() const { return m_out; }

  private:
    int reserve(int samples);

    libav::SwrPtr m_swr;
    quavix::engines::PcmShape m_outShape;
    quavix::engines::PcmShape m_inShape;
    std::vector<const uint8_t *> m_inputs;
    uint8_t *m_out[AV_NUM_DATA_POINTERS] = {};
    int m_capacity = 0;
};

} // namespace quavix::korvel
