// Reads the best audio stream of a media file and decodes it, frame by frame, with the position of every
// frame's first sample counted from the stream's first sample (as a full decode from the start counts them).
#pragma once

#include "damaged_packets.h"
#include "libav_ptr.h"
#include "media_input.h"

#include <cstdint>
#include <deque>
#include <string>

namespace quavix::korvel {

class AudioReader {
  public:
    // Opens the file read-only, picks its best audio stream (video, cover-art and subtitle streams are
    // skipped while reading) and opens the decoder. Returns 0 or a KORVEL_ERROR_ code.
    int open(const std::string &path);

    [[nodiscard]] AVFormatContext *format() const { return m_input.format.get(); }
    [[nodiscard]] AVStream *stream() const { return m_input.stream; }

    // The rate that positions are counted in: the stream's sample rate.
    [[nodiscard]] int positionRate() const { return m_rate; }
    // Duration in microseconds: the container's, else the stream's; 0 when neither is known.
    [[nodiscard]] int64_t durationUs() const;
    // True when the duration is only guessed from the bit rate (an MP3 without a header that counts frames).
    [[nodiscard]] bool durationEstimated() const;
    // The file's size in bytes, or a negative value when it is unknown.
    [[nodiscard]] int64_t fileBytes() const;
    // How much of the file has been read, 0 to 1, or a negative value when the size is unknown.
    [[nodiscard]] double bytesFraction() const;

    // Makes the next frame start at or before `position` (in positionRate samples), reading as little
    // as it can before it. Seeks where the file numbers its samples by its structure (PCM containers,
    // FLAC, WavPack); elsewhere counts the samples of the packets from the start (MP3, MP2, AAC-LC, AC-3,
    // Opus) and decodes only the last few, or decodes from the start where the packets do not tell their
    // length (Vorbis and the rest), counting samples as a full decode does. Returns 0 or a KORVEL_ERROR_
    // code.
    int seekBefore(int64_t position);

    // Seeks to about `position` and trusts nothing about where it lands: the position of the next frame
    // is the one its timestamp claims, which in a file found by bit rate may be far off. Sets `*landed`
    // to that position. Returns 0, AVERROR_EOF, or a KORVEL_ERROR_ code (also when the frame has no
    // timestamp).
    int seekNear(int64_t position, int64_t *landed);

    // True when the decoder, a few frames after a seek, gives exactly the samples a decode from the start
    // gives. Not so for decoders that carry random state through the whole stream: AAC's noise bands
    // (PNS), AC-3's dither, Opus and WMA draw from a generator seeded once, so after a seek they differ.
    [[nodiscard]] bool decodesAlikeAfterSeek() const;

    // The next decoded frame and the position of its first sample. Returns 0, AVERROR_EOF at the end, or
    // a KORVEL_ERROR_ code (a positive value) when the input is damaged.
    int next(AVFrame *frame, int64_t *position);

    // True when the file broke off inside a packet: the decode ended early, at the damage.
    [[nodiscard]] bool endedEarly() const { return m_endedEarly; }

  private:
    int openInput();
    [[nodiscard]] bool brokenOffAtEnd() const;
    // Reaches `position` by counting the samples of the packets from the start, decoding only the few
    // before it; opens the file afresh and decodes from the start where the packets cannot be counted.
    int startByCounting(int64_t position);
    int decodeNext(AVFrame *frame);
    int64_t positionOf(const AVFrame *frame) const;
    [[nodiscard]] bool timestampsExact() const;

    std::string m_path;
    quavix::engines::MediaInput m_input;
    libav::PacketPtr m_packet;
    libav::FramePtr m_pending;
    std::deque<libav::PacketPtr> m_queued; // packets read ahead, sent to the decoder before any other
    int m_rate = 0;
    int64_t m_origin = AV_NOPTS_VALUE; // timestamp of the stream's first sample, in the stream time base
    int64_t m_nextPosition = 0;        // position of the next frame; -1 after a seek, until a frame tells
    int64_t m_pendingPosition = 0;
    int64_t m_fileBytes = -1;
    bool m_hasPending = false;
    bool m_inputEnded = false;
    bool m_endedEarly = false;
    quavix::engines::DamagedPackets m_damage;
};

} // namespace quavix::korvel
