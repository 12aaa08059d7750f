// How loud the ringtone rings: kept as recorded, or brought to a loudness target. The choice is
// remembered in the settings file under a key of its own; a file without it reads as "as recorded",
// the ringtone a program without levelling makes.
#pragma once

#include <optional>

namespace quavix {

enum class LevelChoice {
    AsRecorded, // every sample as decoded (the default)
    RingReady,  // -14 LUFS
    Loud,       // -10 LUFS
};

inline constexpr double RingReadyLufs = -14.0;
inline constexpr double LoudLufs = -10.0;
// The targets the command line takes.
inline constexpr int MinLoudnessLufs = -30;
inline constexpr int MaxLoudnessLufs = -6;

// The loudness a choice brings the ringtone to; none for "as recorded".
[[nodiscard]] std::optional<double> targetLufs(LevelChoice choice);
// The choice whose target this is; "as recorded" for none or for a target that no choice has.
[[nodiscard]] LevelChoice levelChoiceOf(std::optional<double> target);

// The remembered choice; "as recorded" for a missing or unknown value.
[[nodiscard]] LevelChoice loadLevelChoice();
// Stores the choice. Returns false when the file could not be written.
[[nodiscard]] bool saveLevelChoice(LevelChoice choice);

} // namespace quavix
