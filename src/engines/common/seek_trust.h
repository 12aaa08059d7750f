// Whether a seek in a media file lands on a sample whose position the file states by its structure, so
// that a cut or a preview may begin where the seek lands instead of counting samples from the start.
#pragma once

#include "libav_ptr.h"

namespace quavix::engines {

// True where the position after a seek follows from where the data lies, not from timestamps that the
// file's writer chose: PCM in WAV, W64, AIFF or CAF (a byte offset is a sample), FLAC (every frame header
// numbers its first sample) and WavPack (every block header does). Elsewhere the timestamps can disagree
// with the decoded samples: an MP4 or Ogg file that an encoder wrote from timestamps that were 10 ms off
// in places (a transcode of a Vorbis source) names some packets 10 ms later than the samples a decode from
// the start puts there; MP3, ADTS and AC-3 seeks are found by bit rate or a coarse table; Matroska counts
// milliseconds. Those are positioned by counting samples from the start, as a full decode does: the samples
// of each packet where its header tells them (packet_count.h), else the decoded ones.
[[nodiscard]] bool seekLandsExactly(const AVFormatContext *format, const AVStream *stream);

} // namespace quavix::engines
