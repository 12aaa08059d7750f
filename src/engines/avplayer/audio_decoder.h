// Decodes the audio of a media file into interleaved PCM of a chosen format, from any position.
#pragma once

#include "libav_ptr.h"
#include "media_input.h"
#include "resampler_setup.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace quavix::player {

// Interleaved PCM: one plane, channels samples per frame.
struct PcmFormat {
    int sampleRate = 0;
    int channels = 0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_FLT; // AV_SAMPLE_FMT_FLT or AV_SAMPLE_FMT_S16
    [[nodiscard]] int bytesPerFrame() const { return channels * av_get_bytes_per_sample(sampleFormat); }
};

class AudioDecoder {
  public:
    // Opens the best audio stream of a local file (video files and MP3s with cover art have other streams
    // too), the way both media engines open files (media_input.h). Returns nullptr, with a message in *error,
    // when the file cannot be read or has no decodable audio.
    static std::unique_ptr<AudioDecoder> open(const char *path, std::string *error);

    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;
    ~AudioDecoder();

    [[nodiscard]] int sourceSampleRate() const { return m_sampleRate; }
    [[nodiscard]] int sourceChannels() const { return m_codec->ch_layout.nb_channels; }
    // Length of the file in microseconds; 0 when the container does not say, or only guesses it from the bit
    // rate (an ADTS file's guess can be many times too long or too short).
    [[nodiscard]] int64_t durationUs() const { return m_durationUs; }
    // Where the file's audio ends, in microseconds, once reading from the last seek has reached the end of
    // the file and found audio; -1 before.
    [[nodiscard]] int64_t audioEndUs() const;

    // Sets the PCM format that read() delivers; any rate and channel count, resampled and remixed.
    bool setOutputFormat(const PcmFormat &format);

    // Moves to a position in microseconds from the start of the file; the next read() begins exactly there,
    // on the sample that a decode from the start counts there.
    // endUs > 0 ends the audio at that position, else it runs to the end of the file.
    bool seek(int64_t positionUs, int64_t endUs);

    // Ends the audio before output frame endFrame, counted from the start of the file at the output rate
    // (exact to the frame, unlike a time); -1 for no such end. Holds until changed; call after seek().
    void setEndFrame(int64_t endFrame) { m_endFrame = endFrame; }

    // Reads up to maxFrames frames into dest; returns the frames read, 0 at the end of the audio.
    int read(uint8_t *dest, int maxFrames);

  private:
    AudioDecoder() = default;
    bool openInput(const char *path, std::string *error);
    // Opens the file's demuxer and decoder, replacing any open ones.
    engines::OpenStatus openMedia();
    bool configureResampler(const AVFrame *frame);
    bool decodeMore();
    void queueFrame(const AVFrame *frame);
    void queueConverted(const uint8_t *data, int frames, int64_t startUs);
    void queueSilence(int64_t frames);
    // Frames still allowed before the end position.
    [[nodiscard]] int64_t framesLeft() const;

    libav::InputFormatPtr m_format;
    libav::CodecContextPtr m_codec;
    libav::SwrPtr m_swr;
    libav::PacketPtr m_packet;
    libav::FramePtr m_frame;
    std::string m_path;
    int m_stream = -1;
    AVRational m_timeBase{0, 1};
    int64_t m_startUs = 0; // the container's start time: position 0
    int64_t m_durationUs = 0;

    PcmFormat m_out;
    int m_sampleRate = 0;
    engines::PcmShape
        m_swrIn; // the resampler's input side, to rebuild it when a stream changes format midway

    std::vector<uint8_t> m_queue; // converted frames ready for read()
    size_t m_queueStart = 0;      // bytes of m_queue already read
    std::vector<uint8_t> m_convert;

    int64_t m_targetUs = 0;       // position that the last seek asked for
    int64_t m_endUs = 0;          // end of the audio, 0 for the end of the file
    int64_t m_queuedFrames = 0;   // frames queued since the seek, silence included
    int64_t m_nextUs = 0;         // time of the next decoded sample when a frame carries no timestamp
    int64_t m_countedSamples = 0; // samples decoded since the start of the file, when counting
    std::deque<libav::PacketPtr> m_queued;  // counted packets, sent to the decoder before any other
    int64_t m_countedFrom = AV_NOPTS_VALUE; // positions given to the counted packets, until a frame shows
    int64_t m_countedTo = AV_NOPTS_VALUE;
    bool m_seekLandsExactly = false; // a seek lands on the sample its timestamps name
    bool m_counting = false;         // positions come from counting samples since the start of the file
    int64_t m_endFrame = -1; // end of the audio in output frames from the start of the file, -1 for none
    bool m_decodedSinceSeek = false;
    bool m_firstFrame = true;   // the next decoded frame is the first since the seek
    bool m_inputDone = false;   // the demuxer reached its end and the decoder was told
    bool m_decoderDone = false; // the decoder gave its last frame
    bool m_resamplerDone = false;
};

} // namespace quavix::player
