/*
 * Reduces interleaved 16-bit samples to one minimum and one maximum per channel and bin, and
 * reduces stored extremes to a single range. minMaxBins selects a vector kernel by channel count,
 * or the plain loops where SSE2 is not targeted. Every binning routine walks the samples once with
 * a pointer that carries over from bin to bin, so bins must lie back to back. No state survives a
 * call, and the caller provides the output arrays, with room for one value per bin in each
 * channel's array.
 */
#include "source/peak_kernel.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quavix::PeakKernel {
namespace {

// Starting values for the searches: a minimum starts at the highest value and a maximum at the
// lowest, so the first sample replaces both. A bin without frames would keep 32767 and -32768.
constexpr std::int16_t Highest = std::numeric_limits<std::int16_t>::max();
constexpr std::int16_t Lowest = std::numeric_limits<std::int16_t>::min();

#if defined(__SSE2__)

// Channel counts that divide 8 (1, 2, 4, 8): lane l of every vector always holds channel l % C, so one
// pair of accumulators suffices; four pairs keep the min/max dependency chains short.
template <int C>
void binsWithChannelsDividingEight(const std::int16_t *samples, int framesPerBin, std::size_t bins,
                                   std::int16_t *const *mins, std::int16_t *const *maxs) {
    // With 32 mono frames this is 32 * 1 / 8 = 4 vectors, one round of the loop below. The loop
    // reads four vectors per round without a remainder step, so 16 mono frames (2 vectors) would
    // make it run on into the next bin.
    const std::size_t vectorsPerBin = static_cast<std::size_t>(framesPerBin) * C / 8; // a multiple of 4
    const __m128i *p = reinterpret_cast<const __m128i *>(samples);
    for (std::size_t b = 0; b < bins; ++b) {
        __m128i mn0 = _mm_set1_epi16(Highest), mn1 = mn0, mn2 = mn0, mn3 = mn0;
        __m128i mx0 = _mm_set1_epi16(Lowest), mx1 = mx0, mx2 = mx0, mx3 = mx0;
        for (std::size_t i = 0; i < vectorsPerBin; i += 4, p += 4) {
            // Unaligned loads, so samples may start at any 16-bit address.
            const __m128i v0 = _mm_loadu_si128(p);
            const __m128i v1 = _mm_loadu_si128(p + 1);
            const __m128i v2 = _mm_loadu_si128(p + 2);
            const __m128i v3 = _mm_loadu_si128(p + 3);
            mn0 = _mm_min_epi16(mn0, v0);
            mx0 = _mm_max_epi16(mx0, v0);
            mn1 = _mm_min_epi16(mn1, v1);
            mx1 = _mm_max_epi16(mx1, v1);
            mn2 = _mm_min_epi16(mn2, v2);
            mx2 = _mm_max_epi16(mx2, v2);
            mn3 = _mm_min_epi16(mn3, v3);
            mx3 = _mm_max_epi16(mx3, v3);
        }
        // Merging lane by lane keeps the channels apart, because lane l stands for the same
        // channel in all four accumulators.
        __m128i mn = _mm_min_epi16(_mm_min_epi16(mn0, mn1), _mm_min_epi16(mn2, mn3));
        __m128i mx = _mm_max_epi16(_mm_max_epi16(mx0, mx1), _mm_max_epi16(mx2, mx3));
        // Fold lanes of the same channel together until lanes 0 .. C-1 hold the results.
        if constexpr (C <= 4) { // lane l with lane l + 4
            // 0x4E swaps the two 64-bit halves, so lanes 0 to 3 now also cover lanes 4 to 7. Eight
            // channels skip every fold, since each lane is already a channel of its own.
            mn = _mm_min_epi16(mn, _mm_shuffle_epi32(mn, 0x4E));
            mx = _mm_max_epi16(mx, _mm_shuffle_epi32(mx, 0x4E));
        }
        if constexpr (C <= 2) { // lane l with lane l + 2
            // 0xB1 swaps neighbouring 32-bit pairs. For stereo, lane 0 then covers lanes 0, 2, 4
            // and 6 (left), and lane 1 covers the odd ones (right).
            mn = _mm_min_epi16(mn, _mm_shuffle_epi32(mn, 0xB1));
            mx = _mm_max_epi16(mx, _mm_shuffle_epi32(mx, 0xB1));
        }
        if constexpr (C == 1) { // lane 0 with lane 1
            mn = _mm_min_epi16(mn, _mm_shufflelo_epi16(mn, 0xB1));
            mx = _mm_max_epi16(mx, _mm_shufflelo_epi16(mx, 0xB1));
        }
        // The aligned stores below need 16-byte addresses, which the element type alone does not
        // give.
        alignas(16) std::int16_t lo[8];
        alignas(16) std::int16_t hi[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(lo), mn);
        _mm_store_si128(reinterpret_cast<__m128i *>(hi), mx);
        for (int c = 0; c < C; ++c) {
            mins[c][b] = lo[c];
            maxs[c][b] = hi[c];
        }
    }
}

// Any other channel count: the lane-to-channel pattern repeats every P = C / gcd(C, 8) vectors (8
// frames at most), so P pairs of accumulators, one per vector of the period, collect each lane.
void binsWithAnyChannels(const std::int16_t *samples, int channels, int framesPerBin, std::size_t bins,
                         std::int16_t *const *mins, std::int16_t *const *maxs) {
    // Six channels give 6 / gcd(6, 8) = 3 vectors, or 24 samples, which is 4 whole frames; three
    // channels also give 3 vectors, but 8 frames. The period never exceeds channels, so
    // MaxChannels accumulators are enough.
    const int period = channels / std::gcd(channels, 8);
    const std::size_t vectorsPerBin = static_cast<std::size_t>(framesPerBin) * channels / 8;
    // Exact when framesPerBin is a multiple of BinGranule: six channels and 32 frames make 24
    // vectors, or 8 periods. A remainder would be skipped and shift all later bins, as p advances
    // by whole periods only.
    const std::size_t periodsPerBin = vectorsPerBin / period;
    __m128i accMin[MaxChannels];
    __m128i accMax[MaxChannels];
    alignas(16) std::array<std::int16_t, 8 * MaxChannels> lo;
    alignas(16) std::array<std::int16_t, 8 * MaxChannels> hi;
    std::array<std::int16_t, MaxChannels> chMin;
    std::array<std::int16_t, MaxChannels> chMax;

    const __m128i *p = reinterpret_cast<const __m128i *>(samples);
    for (std::size_t b = 0; b < bins; ++b) {
        for (int j = 0; j < period; ++j) {
            accMin[j] = _mm_set1_epi16(Highest);
            accMax[j] = _mm_set1_epi16(Lowest);
        }
        for (std::size_t k = 0; k < periodsPerBin; ++k, p += period) {
            for (int j = 0; j < period; ++j) {
                const __m128i v = _mm_loadu_si128(p + j);
                accMin[j] = _mm_min_epi16(accMin[j], v);
                accMax[j] = _mm_max_epi16(accMax[j], v);
            }
        }
        for (int j = 0; j < period; ++j) {
            // The vectors are stored back to back, so index i in lo and hi is the sample's
            // position within the period.
            _mm_store_si128(reinterpret_cast<__m128i *>(lo.data() + 8 * j), accMin[j]);
            _mm_store_si128(reinterpret_cast<__m128i *>(hi.data() + 8 * j), accMax[j]);
        }
        std::fill_n(chMin.begin(), channels, Highest);
        std::fill_n(chMax.begin(), channels, Lowest);
        // Position i belongs to channel i % channels, counted here by wrapping c. With six
        // channels, positions 0, 6, 12 and 18 all feed channel 0.
        for (int i = 0, c = 0; i < 8 * period; ++i) {
            chMin[c] = std::min(chMin[c], lo[i]);
            chMax[c] = std::max(chMax[c], hi[i]);
            if (++c == channels)
                c = 0;
        }
        for (int c = 0; c < channels; ++c) {
            mins[c][b] = chMin[c];
            maxs[c][b] = chMax[c];
        }
    }
}

#endif

} // namespace

// Keeps one running pair per channel and advances p by one sample at a time, so framesPerBin need
// not be a multiple of BinGranule here. The local arrays still limit channels to MaxChannels.
void minMaxBinsScalar(const std::int16_t *samples, int channels, int framesPerBin, std::size_t bins,
                      std::int16_t *const *mins, std::int16_t *const *maxs) {
    std::array<std::int16_t, MaxChannels> lo;
    std::array<std::int16_t, MaxChannels> hi;
    const std::int16_t *p = samples;
    for (std::size_t b = 0; b < bins; ++b) {
        std::fill_n(lo.begin(), channels, Highest);
        std::fill_n(hi.begin(), channels, Lowest);
        for (int f = 0; f < framesPerBin; ++f) {
            for (int c = 0; c < channels; ++c, ++p) {
                lo[c] = std::min(lo[c], *p);
                hi[c] = std::max(hi[c], *p);
            }
        }
        for (int c = 0; c < channels; ++c) {
            mins[c][b] = lo[c];
            maxs[c][b] = hi[c];
        }
    }
}

void minMaxBins(const std::int16_t *samples, int channels, int framesPerBin, std::size_t bins,
                std::int16_t *const *mins, std::int16_t *const *maxs) {
#if defined(__SSE2__)
    // The fixed counts are passed as template arguments so that the unneeded folds drop out at
    // compile time.
    switch (channels) {
    case 1:
        return binsWithChannelsDividingEight<1>(samples, framesPerBin, bins, mins, maxs);
    case 2:
        return binsWithChannelsDividingEight<2>(samples, framesPerBin, bins, mins, maxs);
    case 4:
        return binsWithChannelsDividingEight<4>(samples, framesPerBin, bins, mins, maxs);
    case 8:
        return binsWithChannelsDividingEight<8>(samples, framesPerBin, bins, mins, maxs);
    default:
        return binsWithAnyChannels(samples, channels, framesPerBin, bins, mins, maxs);
    }
#else
    minMaxBinsScalar(samples, channels, framesPerBin, bins, mins, maxs);
#endif
}

WavePeaks::Range rangeMinMax(const std::int16_t *mins, const std::int16_t *maxs, std::size_t count) {
    // Without this exit an empty run would return the starting values, a range whose minimum lies
    // above its maximum.
    if (count == 0)
        return {};
    std::int16_t lo = Highest;
    std::int16_t hi = Lowest;
    std::size_t i = 0;
#if defined(__SSE2__)
    if (count >= 8) {
        __m128i mn = _mm_set1_epi16(Highest);
        __m128i mx = _mm_set1_epi16(Lowest);
        // Takes whole groups of eight and leaves i at the first entry not yet read. For 19 entries
        // it covers 0 to 15, and the plain loop below does 16 to 18.
        for (; i + 8 <= count; i += 8) {
            mn = _mm_min_epi16(mn, _mm_loadu_si128(reinterpret_cast<const __m128i *>(mins + i)));
            mx = _mm_max_epi16(mx, _mm_loadu_si128(reinterpret_cast<const __m128i *>(maxs + i)));
        }
        // All lanes belong to one result here, so the three folds narrow eight lanes to four, two
        // and one, leaving the answer in lane 0.
        mn = _mm_min_epi16(mn, _mm_shuffle_epi32(mn, 0x4E));
        mn = _mm_min_epi16(mn, _mm_shuffle_epi32(mn, 0xB1));
        mn = _mm_min_epi16(mn, _mm_shufflelo_epi16(mn, 0xB1));
        mx = _mm_max_epi16(mx, _mm_shuffle_epi32(mx, 0x4E));
        mx = _mm_max_epi16(mx, _mm_shuffle_epi32(mx, 0xB1));
        mx = _mm_max_epi16(mx, _mm_shufflelo_epi16(mx, 0xB1));
        // The low 32 bits hold lanes 0 and 1; the cast keeps lane 0 alone.
        lo = static_cast<std::int16_t>(_mm_cvtsi128_si32(mn));
        hi = static_cast<std::int16_t>(_mm_cvtsi128_si32(mx));
    }
#endif
    for (; i < count; ++i) {
        lo = std::min(lo, mins[i]);
        hi = std::max(hi, maxs[i]);
    }
    return {lo, hi};
}

} // namespace quavix::PeakKernel
