// Limits both media engines hold a source to: what a source may be before it is taken for damaged or
// hostile. The program's own reader of WAV files and its peaks hold to the same, and take them from here.
#pragma once

namespace quavix::engines {

// The most channels a source may have: the resampler and the waveform's peaks take no more, and no real
// recording has more.
inline constexpr int MaxChannels = 64;

// The lowest sample rate a source may have. Below it the file is damaged or hostile: a WAV that claims
// 1 Hz would be stretched 44100-fold by the resampler and fill the disk.
inline constexpr int MinSampleRate = 1000;

// True when a stream or frame of this rate and channel count can be decoded and resampled.
[[nodiscard]] constexpr bool usableAudio(int sampleRate, int channels) {
    return sampleRate >= MinSampleRate && channels >= 1 && channels <= MaxChannels;
}

} // namespace quavix::engines
