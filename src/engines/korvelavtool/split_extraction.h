// The WAV extraction of a long source on several cores: the source is decoded in as many parts as there
// are cores, at once. Each later part starts at a packet that both it and the part before it decode, so
// the place of the join is known by the packet (its byte offset in the file), never found by the samples;
// the samples of a short overlap after it are then compared, as a check that both decoders agree. The WAV
// is sample for sample the one a single decode gives; where that cannot be made sure of, the source is
// decoded in sequence instead.
#pragma once

#include "converter.h"

#include <atomic>
#include <cstdint>
#include <string>

#define KORVEL_INTERNAL_API __attribute__((visibility("default")))

namespace quavix::korvel {

class AudioReader;
class WavWriter;

// Returned by extractSplit when the source must be decoded in sequence after all: its format changed
// midway (a rate or channel change, a chained stream), so the parts cannot be joined exactly. Nothing of
// the split output is usable then.
constexpr int SplitInSequence = -1;

// True when a whole-source extraction of the reader's stream to `outRate` may be split: the decoder
// gives the same samples after a seek as from the start, the output keeps the source's rate (so one
// output sample is made of one input sample, and a join at an input sample is a join at an output
// sample), and the file is not a chain of streams.
bool splittable(const AudioReader &reader, int outRate);

// How many parts a whole-source WAV extraction of `durationUs` is decoded in: 1 (not split) for sources
// up to five minutes or ones that are not `splittable`, else one part per core, two to four.
int splitParts(int64_t durationUs, bool splittable);

struct SplitJob {
    std::string input;
    std::string output; // the part-file: later parts keep their samples in unnamed files beside it
    int channels = 2;
    int sampleRate = 44100;
    int parts = 2;
    int64_t limitOut = 0; // output samples the input can justify at most
    SampleTap tap;        // each part's output, from where its decode began
};

// Decodes the whole source into `writer` (begun, not finished). `first` is the source opened and not
// read from. Progress rises from 0 and stays below 100. Returns 0, SplitInSequence, or a KORVEL_ERROR_
// code, and the output samples written in `*written`.
int extractSplit(const SplitJob &job, AudioReader &first, WavWriter &writer, std::atomic<int> &progress,
                 const std::atomic<bool> &cancel, int64_t *written);

// For the tests and the benchmark, not part of the C interface: sources longer than `thresholdSeconds`
// are split into `parts` parts (1 never splits; 0 restores one part per core and five minutes).
KORVEL_INTERNAL_API void setSplitPlan(int64_t thresholdSeconds, int parts);

// How many joins the last whole-source WAV extraction in this process made: 0 when it was not split,
// parts - 1 when every part was joined to the one before it.
KORVEL_INTERNAL_API int lastSplitJoins();

// How many whole-source WAV extractions in this process were begun split and then decoded in sequence.
KORVEL_INTERNAL_API int splitsDecodedInSequence();

} // namespace quavix::korvel
