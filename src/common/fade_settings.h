// The lengths of the fade-in and the fade-out, remembered between runs in the settings file beside the
// output folder, as whole milliseconds under keys of their own: a file without them reads as no fades,
// and a program that knows only the folder reads a file with them as before.
#pragma once

#include <QtGlobal>

namespace quavix {

struct FadeLengths {
    qint64 inMs = 0;
    qint64 outMs = 0;
};

// The remembered lengths, each 0 .. maxMs; 0 for a missing, empty or unreadable value.
[[nodiscard]] FadeLengths loadFadeLengths(qint64 maxMs);

// Stores the lengths. Returns false when the file could not be written.
[[nodiscard]] bool saveFadeLengths(const FadeLengths &lengths);

} // namespace quavix
