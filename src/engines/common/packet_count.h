// Finds a sample far into a compressed stream without decoding up to it: the packets from the start are
// read (not decoded) and each one's sample count is taken from its own header and the codec, which the
// decoder honours whatever timestamps the file's writer gave the packets.
#pragma once

#include "libav_ptr.h"

#include <cstdint>
#include <deque>

namespace quavix::engines {

// The number of samples, at the stream's rate, that the decoder makes of `packet`; -1 where that does not
// follow from the packet (Vorbis needs the previous block, HE-AAC and E-AC-3 are not counted).
[[nodiscard]] int64_t packetSamples(const AVCodecParameters *par, const AVPacket *packet);

// Packets to feed a decoder so that it reaches `position` (in samples of the stream's rate, counted as a
// decode from the start counts them: after the encoder's priming and pre-skip are dropped). Each packet's
// pts is replaced by the position of its first decoded sample, so the first frame the decoder gives back
// names its own position; later frames follow on by their length.
struct CountedStart {
    std::deque<libav::PacketPtr> packets;
};

// With `format` and `decoder` freshly opened at the start of the file: reads packets of `streamIndex` up
// to the one that holds `position`, decoding only the first few (to learn how many priming samples the
// decode drops), and leaves in `start` the few packets before and including that one, the decoder flushed.
// The demuxer then stands after the last of them. Returns true when found so; false where the packets do
// not tell their length, the position is near the start, or the file ends first: the caller then decodes
// from the start, after opening the file afresh.
[[nodiscard]] bool startByCounting(AVFormatContext *format, int streamIndex, AVCodecContext *decoder,
                                   int64_t position, CountedStart *start);

} // namespace quavix::engines
