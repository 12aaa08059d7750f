// The inner loops of the waveform peaks: the minimum and maximum of every channel over whole bins of
// interleaved 16-bit frames, and the extremes of a run of bins. SSE2 where the compiler targets it
// (every x86-64 does), plain loops elsewhere; both give identical results.
#pragma once

#include "engine_limits.h"
#include "source/wave_peaks.h"

#include <cstddef>
#include <cstdint>

namespace quavix::PeakKernel {

// The largest channel count the kernels take.
using quavix::engines::MaxChannels;
// framesPerBin must be a positive multiple of this.
inline constexpr int BinGranule = 32;

// For bins consecutive bins of framesPerBin frames of channels interleaved samples starting at samples:
// mins[c][b] and maxs[c][b] receive the extremes of channel c in bin b.
void minMaxBins(const std::int16_t *samples, int channels, int framesPerBin, std::size_t bins,
                std::int16_t *const *mins, std::int16_t *const *maxs);

// The same with one plain loop per sample: the reference the vector code is checked against.
void minMaxBinsScalar(const std::int16_t *samples, int channels, int framesPerBin, std::size_t bins,
                      std::int16_t *const *mins, std::int16_t *const *maxs);

// The smallest of mins[0 .. count) and the largest of maxs[0 .. count); {0, 0} when count is 0.
[[nodiscard]] WavePeaks::Range rangeMinMax(const std::int16_t *mins, const std::int16_t *maxs,
                                           std::size_t count);

} // namespace quavix::PeakKernel
