// The disk room the extraction of a source needs: its sound as the waveform's 16-bit WAV.
#pragma once

#include "conversion/conversion_job.h"

#include <QtGlobal>

namespace quavix {

// Bytes of one second of the extracted WAV.
inline constexpr qint64 ExtractedBytesPerSecond =
    qint64(ConversionJob::WaveformSampleRate) * ConversionJob::WaveformChannels * 2;

// Room left over beyond the WAV itself, so that the disk is not filled to the last byte.
inline constexpr qint64 ExtractionMargin = 64LL * 1024 * 1024;

// Fewer bytes than this (4 kbit/s) per second of sound no usable source has.
inline constexpr qint64 MinSourceBytesPerSecond = 500;

// Bytes the extraction of a source of sourceBytes (-1 when unknown) needs: its probed duration as WAV
// plus the margin. The probed duration is only what the file's headers claim (an MP3 header can claim
// years), so it is cut to the most the file can hold at MinSourceBytesPerSecond.
[[nodiscard]] qint64 extractionBytesNeeded(qint64 probedSeconds, qint64 sourceBytes);

} // namespace quavix
