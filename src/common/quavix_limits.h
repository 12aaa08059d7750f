// Limits the program holds to. What a source may be (its channels, its sample rate) is the media
// engines' to say: engine_limits.h.
#pragma once

namespace quavix {

// The longest segment, and so the longest ringtone, in seconds.
inline constexpr int MaxRingtoneSec = 40;

// The longest iPhone text or alert tone, in seconds. The session holds the limit of the target the user
// chose (ringtone_target.h): ask it, not these constants, for the segment's longest length.
inline constexpr int MaxAlertToneSec = 30;

// The shortest segment, in seconds (a source shorter than that is taken whole).
inline constexpr int MinSegmentSec = 1;

// A fade at either end of the ringtone: at most ten seconds, set in steps of a tenth of a second.
inline constexpr int MaxFadeTenths = 100;

} // namespace quavix
