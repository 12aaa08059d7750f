// The disk room the extraction of a source needs: its sound as 16-bit stereo at 44100 Hz.
#pragma once

#include <QtGlobal>

namespace quavix {

// Bytes of one second of the extracted WAV.
inline constexpr qint64 ExtractedBytesPerSecond = 44100 * 2 * 2;

// Room left over beyond the WAV itself, so that the disk is not filled to the last byte.
inline constexpr qint64 ExtractionMargin = 64LL * 1024 * 1024;

// Bytes the extraction of a source needs: its probed duration in WAV bytes plus the margin. A probed
// duration is only a guess (an MP3 header can claim years); no compressed sound is smaller than
// MinSourceBytesPerSecond, so a file of sourceBytes cannot hold more than sourceBytes /
// MinSourceBytesPerSecond seconds, and a longer claim is cut to that.
inline constexpr qint64 MinSourceBytesPerSecond = 500; // 4 kbit/s
[[nodiscard]] qint64 extractionBytesNeeded(qint64 probedSeconds, qint64 sourceBytes);

} // namespace quavix
