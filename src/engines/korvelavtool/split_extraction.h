// The WAV extraction of a long source on several cores: the source is decoded in as many parts as there
// are cores, at once, and the parts are joined where their samples agree exactly, so the WAV is sample
// for sample the one a single decode gives.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace quavix::korvel {

class AudioReader;
class WavWriter;

// How many parts a whole-source WAV extraction of `durationUs` is decoded in: 1 (not split) for sources
// up to five minutes, else one part per core, two to four. QUAVIX_KORVEL_SPLIT_SECONDS changes the five
// minutes and QUAVIX_KORVEL_SPLIT_PARTS the part count (1 never splits); the tests set them, and
// QUAVIX_KORVEL_SPLIT_SKEW_MS, which makes later parts' seeks claim to have landed that much later.
// `alikeAfterSeek` tells whether the decoder gives the same samples after a seek (else never split).
int splitParts(int64_t durationUs, bool alikeAfterSeek);

struct SplitJob {
    std::string input;
    std::string output; // the part-file: later parts keep their samples in unnamed files beside it
    int channels = 2;
    int sampleRate = 44100;
    int parts = 2;
    int64_t limitOut = 0; // output samples the input can justify at most
};

// Decodes the whole source into `writer` (begun, not finished). `first` is the source opened and not
// read from. Progress rises from 0 and stays below 100. Returns 0 or a KORVEL_ERROR_ code, and the output
// samples written in `*written`.
int extractSplit(const SplitJob &job, AudioReader &first, WavWriter &writer, std::atomic<int> &progress,
                 const std::atomic<bool> &cancel, int64_t *written);

// How many joins the last whole-source WAV extraction in this process made: 0 when it was not split,
// parts - 1 when no part fell back to the part before it. For the tests and the benchmark.
__attribute__((visibility("default"))) int lastSplitJoins();

} // namespace quavix::korvel
