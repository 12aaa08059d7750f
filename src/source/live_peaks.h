// The peaks of a source while its sound is still being decoded: the decoding threads hand in stretches
// of samples wherever they lie (a long source is decoded in several parts at once, each from its own
// start), and the view takes a copy a few times a second that says which frames are known so far.
#pragma once

#include "source/wave_peaks.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

class LivePeaks {
  public:
    // A stretch of frames [begin, end) whose peaks are known.
    using Span = std::pair<std::uint64_t, std::uint64_t>;

    // Room for expectedFrames (the probe's guess); frames past it are not shown until the read ends.
    LivePeaks(int channels, int sampleRate, std::uint64_t expectedFrames);

    // Interleaved 16-bit frames that lie at frame `at`. Thread-safe; meant for the decoding threads.
    void add(std::uint64_t at, const std::int16_t *samples, std::size_t frames);
    // The same as a conversion's sample tap (KorvelSampleTap), with `user` this object.
    static void tap(void *user, std::int64_t at, const std::int16_t *samples, std::int32_t frames);

    struct Snapshot {
        WavePeaks peaks;         // the whole expected length; bins outside `known` hold nothing
        std::vector<Span> known; // sorted, not touching one another
        [[nodiscard]] std::uint64_t knownFrames() const;
    };
    [[nodiscard]] Snapshot snapshot() const;
    // Whether anything was handed in since the last snapshot.
    [[nodiscard]] bool changed() const;

  private:
    void markKnown(std::uint64_t begin, std::uint64_t end);

    mutable std::mutex m_mutex;
    WavePeaks m_peaks;
    std::uint64_t m_capacity = 0; // frames the bins cover
    std::vector<Span> m_known;
    mutable bool m_changed = false;
};
