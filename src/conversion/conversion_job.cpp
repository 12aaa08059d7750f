/*
 * Turns each step of a conversion into calls on one library job, whose handle the constructor
 * opens and the destructor gives up. A caller names the source, picks an output with one of the
 * prepare calls, may add fades, a level or a sample tap, and then blocks in run(). The setters
 * report nothing back; the calls that can fail return false or no value and leave the reason
 * through keepError(). A success does not reset that reason, so error() speaks of the latest
 * failure, not of the latest call.
 */
#include "conversion/conversion_job.h"

#include <QFile>

#include <cstring>

namespace quavix {

namespace {

// Clearing the struct first also ends the name: strncpy copies at most one byte less than
// CodecName holds, so a longer name is cut short but keeps its final zero.
AudioAttr audioAttr(const char *codec, int channels, int sampleRate, int bitRate) {
    AudioAttr attr;
    std::memset(&attr, 0, sizeof attr);
    std::strncpy(attr.CodecName, codec, sizeof attr.CodecName - 1);
    attr.Channels = channels;
    attr.SampleRate = sampleRate;
    attr.BitRate = bitRate;
    return attr;
}

ConversionJob::Failure failureOf(int libraryError) {
    using Failure = ConversionJob::Failure;
    switch (libraryError) {
    case KORVEL_ERROR_NONE:
        return Failure::None;
    case KORVEL_ERROR_NO_AUDIO:
        return Failure::NoAudio;
    case KORVEL_ERROR_EMPTY:
        return Failure::NoSound;
    case KORVEL_ERROR_NO_INPUT:
    case KORVEL_ERROR_OPEN_INPUT:
        return Failure::Unreadable;
    case KORVEL_ERROR_DECODE:
        return Failure::Damaged;
    case KORVEL_ERROR_OPEN_OUTPUT:
        return Failure::OutputNotCreated;
    case KORVEL_ERROR_WRITE:
        return Failure::WriteFailed;
    case KORVEL_ERROR_CANCELLED:
        return Failure::Cancelled;
    case KORVEL_ERROR_TOO_QUIET:
        return Failure::TooQuiet;
    // Codes without a case of their own end here, so a code added to the library still reaches
    // callers as a failure.
    default:
        return Failure::Other;
    }
}

} // namespace

ConversionJob::ConversionJob() : m_job(AV_Open()) {
}

ConversionJob::~ConversionJob() {
    close();
}

void ConversionJob::close() {
    // exchange() hands false to exactly one caller, so the handle is closed once even when two
    // threads get here together. The flag is up before AV_Close, so a run() that this stops
    // already finds it set in keepError().
    if (!m_closed.exchange(true))
        AV_Close(m_job);
}

void ConversionJob::keepError(int fallback) {
    // Checked before the library is asked, since the handle may be gone by now; whatever made the
    // call fail, a closed job counts as cancelled.
    if (m_closed) {
        m_error = Failure::Cancelled;
        return;
    }
    const int error = AV_GetLastError(m_job);
    // When the library holds no code, the caller's fallback decides: a failed setInput() then
    // gives Unreadable, a failed run() WriteFailed.
    m_error = failureOf(error != 0 ? error : fallback);
}

bool ConversionJob::setInput(const QString &path) {
    return setInput(QFile::encodeName(path));
}

bool ConversionJob::setInput(const QByteArray &path) {
    if (AV_SetInputpath(m_job, path.constData()) != 0)
        return true;
    keepError(KORVEL_ERROR_OPEN_INPUT);
    return false;
}

bool ConversionJob::probe(InputFileAttr &file, AudioAttr &audio) {
    // Both structs are cleared before the call, so nothing the caller had in them survives, even
    // on failure.
    std::memset(&file, 0, sizeof file);
    std::memset(&audio, 0, sizeof audio);
    if (AV_GetInputFileAttr(m_job, &file, &audio, nullptr) != 0)
        return true;
    keepError(KORVEL_ERROR_NO_INPUT);
    return false;
}

void ConversionJob::prepareWaveform(const QString &output) {
    AV_SetOutputFormatEx(m_job, KORVEL_FORMAT_WAV);
    AV_SetAudioAttr(m_job, audioAttr("pcm_s16le", WaveformChannels, WaveformSampleRate, 16000));
    AV_SetOutputPath(m_job, QFile::encodeName(output).constData());
}

void ConversionJob::prepareWaveformPart(const QString &output, int64_t firstSample, int64_t endSample) {
    prepareWaveform(output);
    AV_SetCutSamples(m_job, firstSample, endSample);
}

void ConversionJob::prepareRingtoneSamples(const QString &output, int64_t firstSample, int64_t endSample) {
    AV_SetOutputFormatEx(m_job, KORVEL_FORMAT_M4R);
    AV_SetAudioAttr(m_job, audioAttr("mpeg4AAc", RingtoneChannels, RingtoneSampleRate, RingtoneBitRate));
    // A cut from second 10 to second 40 is 480000 to 1920000 here, 1440000 samples.
    AV_SetCutSamples(m_job, firstSample, endSample);
    AV_SetOutputPath(m_job, QFile::encodeName(output).constData());
}

void ConversionJob::setSampleTap(KorvelSampleTap tap, void *user) {
    AV_SetSampleTap(m_job, tap, user);
}

void ConversionJob::prepareTargetSamples(RingtoneTarget target, const QString &output, int64_t firstSample,
                                         int64_t endSample, const QString &title) {
    if (!isOggTarget(target)) {
        prepareRingtoneSamples(output, firstSample, endSample);
        return;
    }
    AV_SetOutputKind(m_job, KORVEL_KIND_OGG_VORBIS);
    AV_SetAudioAttr(m_job, audioAttr("vorbis", RingtoneChannels, RingtoneSampleRate, OggBitRate));
    AV_SetOutputTag(m_job, "ANDROID_LOOP", "true");
    AV_SetOutputTag(m_job, "TITLE", title.toUtf8().constData());
    AV_SetCutSamples(m_job, firstSample, endSample);
    AV_SetOutputPath(m_job, QFile::encodeName(output).constData());
}

void ConversionJob::setFades(std::int64_t fadeInSamples, std::int64_t fadeOutSamples) {
    AV_SetFades(m_job, fadeInSamples, fadeOutSamples);
}

void ConversionJob::setTargetLoudness(std::optional<double> targetLufs) {
    // The flag carries the choice, because 0.0 is itself a possible level: -14 is passed as 1 and
    // -14.0, no target as 0 and 0.0.
    AV_SetTargetLoudness(m_job, targetLufs ? 1 : 0, targetLufs.value_or(0.0));
}

std::optional<ConversionJob::Loudness> ConversionJob::measureLoudness() {
    Loudness loudness;
    if (AV_MeasureLoudness(m_job, &loudness.lufs, &loudness.truePeakDb) != 0)
        return loudness;
    keepError(KORVEL_ERROR_DECODE);
    return std::nullopt;
}

bool ConversionJob::run() {
    // close() may come meanwhile from another thread; the library keeps the job alive for this call
    // until it returns.
    if (AV_Convert(m_job) != 0)
        return true;
    keepError(KORVEL_ERROR_WRITE);
    return false;
}

int ConversionJob::progress() const {
    return m_closed ? 0 : AV_GetProgress(m_job);
}

} // namespace quavix
