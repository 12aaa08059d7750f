// Whether the selection moves to the first suggested part of a newly added file, remembered between
// runs in the settings file beside the output folder under a key of its own: a file without it reads
// as off, and a program that does not know the key reads the file as before.
#pragma once

namespace quavix {

// The remembered choice; off for a missing, empty or unreadable value.
[[nodiscard]] bool loadPickFirstSuggestion();

// Stores the choice. Returns false when the file could not be written.
[[nodiscard]] bool savePickFirstSuggestion(bool on);

} // namespace quavix
