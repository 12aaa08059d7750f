// Builds WavePeaks from the frames a reader pushes: whole bins go through the vector kernel straight
// from the reader's buffer, a bin split across two pushes is finished sample by sample, and the last,
// partial bin is flushed in done(). The samples themselves are never kept.
#pragma once

#include "source/audio_processor.h"
#include "source/wave_peaks.h"

#include <array>
#include <cstdint>

class WavePeakGenerator final : public AudioProcessor {
  public:
    // framesPerBin 0 picks the bin size from the expected length (see framesPerBinFor); otherwise it
    // must be a positive multiple of PeakKernel::BinGranule.
    explicit WavePeakGenerator(int framesPerBin = 0);

    bool init(const AudioFormat &format, std::uint64_t expectedFrames) override;
    bool process(const std::int16_t *samples, std::size_t frameCount) override;
    void done() override;

    // The finished peaks, after done(); the generator is empty afterwards.
    [[nodiscard]] WavePeaks takePeaks();

    // 256 frames a bin, or fewer (down to 32) for a short file, so that it still has some thousands of bins
    // and a one-second clip draws as finely as a song.
    [[nodiscard]] static int framesPerBinFor(std::uint64_t expectedFrames);

  private:
    void flushPartialBin();

    int m_requestedFramesPerBin = 0;
    int m_framesPerBin = 0;
    int m_channels = 0;
    int m_partialFrames = 0; // frames already in the current, unfinished bin
    std::uint64_t m_frames = 0;
    WavePeaks m_peaks;
    std::array<std::int16_t, 64> m_partialMin{};
    std::array<std::int16_t, 64> m_partialMax{};
};
