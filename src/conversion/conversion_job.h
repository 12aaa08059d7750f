// The program's one client of the conversion library (KorvelAVTool.h): a job of the library, opened
// when made and closed once, by whichever comes first of close() and the destructor. The formats the
// program asks for are set here and nowhere else, and the library's error codes end here: callers see
// a Failure.
#pragma once

#include "KorvelAVTool.h"
#include "common/ringtone_target.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

namespace quavix {

class ConversionJob {
  public:
    // The ringtone: AAC-LC, 2 channels, 48000 Hz, 128000 bit/s, in an MPEG-4 file.
    static constexpr int RingtoneSampleRate = 48000;
    static constexpr int RingtoneChannels = 2;
    static constexpr int RingtoneBitRate = 128000;
    // The Android ringtone: Vorbis, 2 channels, 48000 Hz, about 160000 bit/s, in an Ogg file.
    static constexpr int OggBitRate = 160000;
    // The waveform view's WAV: 16-bit PCM, 2 channels, 44100 Hz.
    static constexpr int WaveformSampleRate = 44100;
    static constexpr int WaveformChannels = 2;

    // Why the last call that failed failed, as the program tells it.
    enum class Failure {
        None,
        NoAudio,          // the source has no audio stream the library can decode
        NoSound,          // nothing decoded: no sound at all, or none from the cut's start on
        Unreadable,       // the source is not a media file the library opens
        Damaged,          // reading or decoding the source failed partway
        OutputNotCreated, // the output could not be created (no folder, read-only, too long a name)
        WriteFailed,      // writing the output failed, as on a full disk
        Cancelled,        // closed while the conversion ran
        TooQuiet,         // the level asked for would raise a (nearly) silent cut by more than 24 dB
        Other,            // the encoder, memory, or a setting refused
    };

    ConversionJob();
    ~ConversionJob();
    ConversionJob(const ConversionJob &) = delete;
    ConversionJob &operator=(const ConversionJob &) = delete;

    // The library's handle of the job; 0 once closed.
    [[nodiscard]] int32_t handle() const { return m_closed ? 0 : m_job; }

    // Hands the source to the library, which opens and probes it. False when it cannot be used;
    // error() then tells why.
    [[nodiscard]] bool setInput(const QString &path);
    // The same for a path as the system's bytes, which need not be valid in the local encoding.
    [[nodiscard]] bool setInput(const QByteArray &path);
    // The source's length and first audio stream, once setInput() succeeded. False on failure.
    [[nodiscard]] bool probe(InputFileAttr &file, AudioAttr &audio);

    // Sets the whole source to be written to output as the waveform view's WAV.
    void prepareWaveform(const QString &output);
    // Sets the stretch firstSample .. endSample of the source (as for the cut below) to be written to
    // output as the waveform view's WAV: its length tells how much sound the source has there.
    void prepareWaveformPart(const QString &output, int64_t firstSample, int64_t endSample);
    // Sets the cut firstSample .. endSample (one past its last), in samples at 48000 Hz from the
    // source's start, to be written to output as a ringtone: an end between two whole seconds, the
    // source's true end, is kept, and a cut that reaches past the end of the source ends where the
    // source does.
    void prepareRingtoneSamples(const QString &output, int64_t firstSample, int64_t endSample);
    // Hands the WAV's samples to tap as they are decoded (AV_SetSampleTap); null stops it.
    void setSampleTap(KorvelSampleTap tap, void *user);
    // The same cut written as `target` asks: an iPhone ringtone or alert tone exactly as
    // prepareRingtoneSamples() writes it, an Android ringtone as Vorbis in Ogg with the comments
    // ANDROID_LOOP=true (the phone loops it while it rings) and TITLE=`title` (none when empty).
    void prepareTargetSamples(RingtoneTarget target, const QString &output, int64_t firstSample,
                              int64_t endSample, const QString &title);
    // Fades the ringtone in and out over these many samples at RingtoneSampleRate (0: no fade).
    void setFades(std::int64_t fadeInSamples, std::int64_t fadeOutSamples);
    // Brings the ringtone to `targetLufs` (gain, then the look-ahead limiter, then the fades), or, with
    // no target (as on a new job), leaves it as recorded. A cut that would need more than
    // MaxLevelGainDb fails run() with Failure::TooQuiet.
    void setTargetLoudness(std::optional<double> targetLufs);
    static constexpr double MaxLevelGainDb = KORVEL_MAX_GAIN_DB;
    // The cut set by prepareRingtoneSamples(), faded as set, measured as the ringtone holds it before
    // its level: integrated loudness (LUFS, -infinity for silence) and true peak (dBTP). Blocks; meant
    // for a worker. Nothing on failure; error() then tells why.
    struct Loudness {
        double lufs = 0.0;
        double truePeakDb = 0.0;
    };
    [[nodiscard]] std::optional<Loudness> measureLoudness();

    // Runs the whole conversion; blocks until it is done. Meant for a worker thread, while another
    // thread reads progress() and may close(). True when the output is complete; on failure nothing
    // is left at the output and error() tells why.
    bool run();

    // Progress of the running conversion, 0 to 100; 0 once closed.
    [[nodiscard]] int progress() const;
    // Why the last call failed; Failure::None when nothing failed.
    [[nodiscard]] Failure error() const { return m_error.load(); }

    // Closes the job, from any thread and at most once: a conversion still running stops at its next
    // frame and removes what it wrote, and its run() returns false with Failure::Cancelled.
    void close();
    [[nodiscard]] bool closed() const { return m_closed.load(); }

  private:
    void keepError(int fallback);

    const int32_t m_job;
    std::atomic<bool> m_closed{false};
    std::atomic<Failure> m_error{Failure::None};
};

} // namespace quavix
