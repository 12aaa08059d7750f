// Helpers for the conversion-library tests: making real media with the ffmpeg command, reading outputs
// back with ffprobe and ffmpeg (never with the library under test), and driving one library job.
#pragma once

#include "KorvelAVTool.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVector>

#include <cmath>
#include <cstring>

namespace korveltest {

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolResult runTool(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForStarted(10000))
        return r;
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Runs ffmpeg with the given arguments (after "-y -v error") and reports whether it succeeded.
inline bool ffmpeg(const QStringList &args)
{
    const ToolResult r = runTool(QStringLiteral("ffmpeg"), QStringList{"-y", "-nostdin", "-v", "error"} + args);
    if (r.exitCode != 0)
        qWarning("ffmpeg %s failed: %s", qPrintable(args.join(' ')), r.err.constData());
    return r.exitCode == 0;
}

// A noise source (band-limited, so that AAC keeps it well) lasting `seconds`, from a fixed seed:
// unlike a tone, it matches itself only at one alignment, which is what a cut's position is checked by.
inline QStringList noiseInput(double seconds, int seed = 7)
{
    return {"-f", "lavfi", "-i",
            QStringLiteral("anoisesrc=d=%1:c=white:seed=%2:a=0.3,lowpass=5000").arg(seconds).arg(seed)};
}

// ffprobe's -show_format -show_streams as JSON.
inline QJsonObject probe(const QString &path)
{
    const ToolResult r = runTool(QStringLiteral("ffprobe"),
                                 {"-v", "error", "-show_format", "-show_streams", "-of", "json", path});
    return QJsonDocument::fromJson(r.out).object();
}

inline QJsonArray streamsOf(const QJsonObject &probed) { return probed.value("streams").toArray(); }
inline QJsonObject formatOf(const QJsonObject &probed) { return probed.value("format").toObject(); }
inline double durationOf(const QJsonObject &probed) { return formatOf(probed).value("duration").toString().toDouble(); }

// The file decoded by the ffmpeg command to interleaved 16-bit PCM at the given layout and rate.
inline QVector<qint16> decodeS16(const QString &path, int channels, int rate)
{
    const ToolResult r = runTool(QStringLiteral("ffmpeg"),
                                 {"-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-f", "s16le", "-ac",
                                  QString::number(channels), "-ar", QString::number(rate), "-"});
    QVector<qint16> samples(r.out.size() / 2);
    std::memcpy(samples.data(), r.out.constData(), static_cast<size_t>(samples.size()) * 2);
    return samples;
}

// The first channel of interleaved stereo.
inline QVector<double> leftChannel(const QVector<qint16> &stereo)
{
    QVector<double> left(stereo.size() / 2);
    for (qsizetype i = 0; i < left.size(); ++i)
        left[i] = stereo[2 * i];
    return left;
}

inline double correlation(const QVector<double> &a, qsizetype aAt, const QVector<double> &b, qsizetype bAt,
                          qsizetype n)
{
    double ab = 0, aa = 0, bb = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double x = a[aAt + i];
        const double y = b[bAt + i];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The shift of `cut` against `full` (where it should start at `expectedAt`) that matches best over
// `window` samples, searched within +-maxLag.
inline qsizetype bestLag(const QVector<double> &cut, const QVector<double> &full, qsizetype expectedAt,
                         qsizetype window, qsizetype maxLag, double *bestCorrelation)
{
    qsizetype best = 0;
    double bestValue = -2;
    for (qsizetype lag = -maxLag; lag <= maxLag; ++lag) {
        if (expectedAt + lag < 0 || expectedAt + lag + window > full.size())
            continue;
        const double c = correlation(cut, 0, full, expectedAt + lag, window);
        if (c > bestValue) {
            bestValue = c;
            best = lag;
        }
    }
    *bestCorrelation = bestValue;
    return best;
}

// The four-letter types of the file's top-level MP4 boxes, in order.
inline QStringList topLevelBoxes(const QString &path)
{
    QFile f(path);
    QStringList boxes;
    if (!f.open(QIODevice::ReadOnly))
        return boxes;
    qint64 at = 0;
    while (at + 8 <= f.size()) {
        f.seek(at);
        const QByteArray h = f.read(16);
        quint64 size = (quint64(quint8(h[0])) << 24) | (quint64(quint8(h[1])) << 16) | (quint64(quint8(h[2])) << 8) |
                       quint64(quint8(h[3]));
        if (size == 1 && h.size() >= 16) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | quint8(h[i]);
        }
        boxes << QString::fromLatin1(h.mid(4, 4));
        if (size < 8)
            break;
        at += static_cast<qint64>(size);
    }
    return boxes;
}

inline AudioAttr audioAttr(const char *codec, int channels, int rate, int bitRate)
{
    AudioAttr a;
    std::memset(&a, 0, sizeof a);
    std::strncpy(a.CodecName, codec, sizeof a.CodecName - 1);
    a.Channels = channels;
    a.SampleRate = rate;
    a.BitRate = bitRate;
    return a;
}

// One library job, closed when it goes out of scope.
class Job {
public:
    Job() : m_handle(AV_Open()) {}
    ~Job() { AV_Close(m_handle); }
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
    [[nodiscard]] int32_t handle() const { return m_handle; }

    bool setInput(const QString &path) { return AV_SetInputpath(m_handle, QFile::encodeName(path).constData()) != 0; }

    // The program's call order for the waveform WAV.
    void prepareWav(const QString &output)
    {
        AV_SetOutputFormatEx(m_handle, KORVEL_FORMAT_WAV);
        AV_SetAudioAttr(m_handle, audioAttr("pcm_s16le", 2, 44100, 16000));
        AV_SetOutputPath(m_handle, QFile::encodeName(output).constData());
    }
    // The program's call order for the ringtone.
    void prepareRingtone(const QString &output, int startSec, int lengthSec)
    {
        AV_SetOutputFormatEx(m_handle, KORVEL_FORMAT_M4R);
        AV_SetAudioAttr(m_handle, audioAttr("mpeg4AAc", 2, 48000, 128000));
        AV_SetCutTime(m_handle, startSec, lengthSec);
        AV_SetOutputPath(m_handle, QFile::encodeName(output).constData());
    }
    bool convert() { return AV_Convert(m_handle) != 0; }
    [[nodiscard]] int lastError() const { return AV_GetLastError(m_handle); }

private:
    int32_t m_handle;
};

inline bool convertWav(const QString &source, const QString &output)
{
    Job job;
    if (!job.setInput(source))
        return false;
    job.prepareWav(output);
    return job.convert();
}

inline bool convertRingtone(const QString &source, const QString &output, int startSec, int lengthSec)
{
    Job job;
    if (!job.setInput(source))
        return false;
    job.prepareRingtone(output, startSec, lengthSec);
    return job.convert();
}

} // namespace korveltest
