// Limits the whole program holds to, the media engines included: the longest ringtone, and what a
// source may be before it is taken for damaged or hostile.
#pragma once

namespace quavix {

// The longest segment, and so the longest ringtone, in seconds.
inline constexpr int MaxRingtoneSec = 40;

// The most channels a source may have: the resampler and the peak kernel take no more, and no real
// recording has more.
inline constexpr int MaxChannels = 64;

// The lowest sample rate a source may have. Below it the file is damaged or hostile: a WAV that claims
// 1 Hz would be stretched 44100-fold by the resampler and fill the disk.
inline constexpr int MinSampleRate = 1000;

} // namespace quavix
