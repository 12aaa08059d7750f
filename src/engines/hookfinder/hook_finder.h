// Finds the part of a song worth ringing: the section whose material comes back most often, fullest
// and loudest, starting on a bar line. Works in two steps so that a new segment length re-ranks at
// once: analyseSong() reads and analyses the whole song once (slow: run it on a worker), suggest()
// ranks candidate segments of a given length from that analysis (fast).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace quavix::hooks {

// What analyseSong() learned of a song, in seconds from its first decoded sample.
struct SongAnalysis {
    bool ok = false;
    std::string error; // why not, when !ok and not cancelled
    bool cancelled = false;
    double durationSec = 0;      // the decoded length
    double tempoBpm = 0;         // 0 when no steady beat was found
    std::vector<double> beatSec; // beat times, ascending
    std::vector<double> barSec;  // bar lines (downbeats), ascending; a subset of beatSec
    // Per-beat features for ranking (one row per beat: beatSec[i] .. beatSec[i + 1]).
    std::vector<std::vector<float>> chroma; // 12 bins, each row normalised
    std::vector<std::vector<float>> timbre; // a few spectral-shape values
    std::vector<float> loudness;            // RMS level of the beat, dB
};

// Reads the song at `path` (any format FFmpeg decodes) and analyses it. `cancel`, when set, is polled
// and stops the work early (the result then says cancelled). `progress`, when given, is called with
// 0..1 from the worker.
SongAnalysis analyseSong(const std::string &path, const std::atomic<bool> *cancel = nullptr,
                         void (*progress)(double fraction, void *context) = nullptr,
                         void *progressContext = nullptr);

// One proposed segment, in samples at the rate asked of suggest().
struct Suggestion {
    std::int64_t startSample = 0; // on a bar line
    std::int64_t endSample = 0;   // startSample + the length asked, within the song
    double score = 0;             // 0..1, higher is better
};

// Up to `maxCount` non-overlapping segments of `lengthSamples` (at `rate`), best first, each starting
// on a bar line and lying within the song. Empty when the analysis found nothing to rank (no beat, a
// song no longer than the length, silence).
std::vector<Suggestion> suggest(const SongAnalysis &song, std::int64_t lengthSamples, int rate,
                                int maxCount = 3);

} // namespace quavix::hooks
