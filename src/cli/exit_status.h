// The exit status of each outcome of a command run from a script.
#pragma once

namespace quavix::cli {

enum ExitStatus : int {
    Success = 0,
    // The conversion failed for a reason none of the classes below names (an encoder failure, no
    // memory, no private temporary folder).
    OtherFailure = 1,
    // An unknown option, a missing or malformed value, a segment out of bounds, an output that
    // names the source or a folder.
    BadArguments = 2,
    // The source is missing, unreadable, not a media file, or damaged.
    UnreadableSource = 3,
    // The source has no audio stream, or no sound from the start on.
    NoSound = 4,
    // The output's folder cannot be created or written to, or the disk is full.
    OutputNotWritable = 5,
    // A file is at the output and --replace was not given.
    OutputExists = 6,
    // --start hook, and the source has no part worth suggesting (no steady beat, nothing that comes
    // back, or no longer than the length asked for).
    NoHook = 7,
    // Stopped by a signal: 128 + its number, as shells report it (130 for Ctrl+C, 143 for SIGTERM).
    InterruptedBase = 128,
};

} // namespace quavix::cli
