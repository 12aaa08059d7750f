// The parts of a song worth ringing, found without a window: --suggest prints them, and
// --make-ringtone --start hook cuts at the first.
#pragma once

#include "cli/command_line.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace quavix::cli {

// What a search for the hook found.
struct HookSearch {
    struct Part {
        std::int64_t startSample = 0; // at Segment::Rate, on a bar line
        std::int64_t endSample = 0;
    };
    std::vector<Part> parts; // best first, up to three, not overlapping
    // The length the parts have: the one asked for, or the source's when it is shorter.
    std::int64_t lengthSamples = 0;
    // When there are no parts: why, for the user (or why the source could not be read).
    QString reason;
    bool unreadable = false;
    bool cancelled = false;
};

// Analyses `source` and ranks its parts of `lengthSamples` (at Segment::Rate). `cancel` is polled;
// `progress`, when not null (a terminal), shows how far the analysis is.
[[nodiscard]] HookSearch findHooks(const QByteArray &source, std::int64_t lengthSamples,
                                   const std::atomic<bool> *cancel, std::FILE *progress);

// Runs --suggest: the parts on `out`, one "START END" line each; the note when there are none, and
// failures, on `errors`. Returns the exit status.
[[nodiscard]] int printSuggestions(const SuggestRequest &request, std::FILE *out, std::FILE *progress,
                                   std::FILE *errors);

} // namespace quavix::cli
