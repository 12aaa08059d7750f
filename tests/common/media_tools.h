// Media tools for the tests: the ffmpeg and ffprobe commands make real media at test time and read outputs
// back (never through the program's own libraries), and a few measures compare decoded sound.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <cstring>

namespace mediatools {

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolResult runTool(const QString &program, const QStringList &args, int timeoutMs = 120000) {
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
inline bool ffmpeg(const QStringList &args) {
    const ToolResult r =
        runTool(QStringLiteral("ffmpeg"), QStringList{"-y", "-nostdin", "-v", "error"} + args);
    if (r.exitCode != 0)
        qWarning("ffmpeg %s failed: %s", qPrintable(args.join(' ')), r.err.constData());
    return r.exitCode == 0;
}

// A file of the media that several suites share (tests/media), made once per build folder; the test
// only reads it. Its test names MEDIA in quavix_add_test.
inline QString sharedMedia(const QString &name) {
    return qEnvironmentVariable("QUAVIX_TEST_MEDIA") + u'/' + name;
}

// A noise source (band-limited, so that AAC keeps it well) lasting `seconds`, from a fixed seed:
// unlike a tone, it matches itself only at one alignment, which is what a cut's position is checked by.
inline QStringList noiseInput(double seconds, int seed = 7) {
    return {"-f", "lavfi", "-i",
            QStringLiteral("anoisesrc=d=%1:c=white:seed=%2:a=0.3,lowpass=5000").arg(seconds).arg(seed)};
}

// ffprobe's -show_format -show_streams as JSON.
inline QJsonObject probe(const QString &path) {
    const ToolResult r = runTool(QStringLiteral("ffprobe"),
                                 {"-v", "error", "-show_format", "-show_streams", "-of", "json", path});
    return QJsonDocument::fromJson(r.out).object();
}

inline QJsonArray streamsOf(const QJsonObject &probed) {
    return probed.value("streams").toArray();
}
inline QJsonObject formatOf(const QJsonObject &probed) {
    return probed.value("format").toObject();
}
inline double durationOf(const QJsonObject &probed) {
    return formatOf(probed).value("duration").toString().toDouble();
}

// The file decoded by the ffmpeg command to interleaved 16-bit PCM at the given layout and rate.
inline QVector<qint16> decodeS16(const QString &path, int channels, int rate) {
    const ToolResult r = runTool(QStringLiteral("ffmpeg"),
                                 {"-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-f", "s16le",
                                  "-ac", QString::number(channels), "-ar", QString::number(rate), "-"});
    QVector<qint16> samples(r.out.size() / 2);
    std::memcpy(samples.data(), r.out.constData(), static_cast<size_t>(samples.size()) * 2);
    return samples;
}

// The first channel of interleaved stereo.
inline QVector<double> leftChannel(const QVector<qint16> &stereo) {
    QVector<double> left(stereo.size() / 2);
    for (qsizetype i = 0; i < left.size(); ++i)
        left[i] = stereo[2 * i];
    return left;
}

inline double correlation(const QVector<double> &a, qsizetype aAt, const QVector<double> &b, qsizetype bAt,
                          qsizetype n) {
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
                         qsizetype window, qsizetype maxLag, double *bestCorrelation) {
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

} // namespace mediatools
