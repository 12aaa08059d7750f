// Checks of a finished ringtone made by the ffprobe and ffmpeg commands, never by the program's own
// libraries: what a phone needs of the file, and that it holds the source's samples from the cut.
#pragma once

#include "media_tools.h"

#include <QString>
#include <QtTest>

#include <cmath>

namespace ringtonechecks {

using namespace mediatools;

constexpr int Rate = 48000;

// MPEG-4 with major brand "M4A ", one AAC-LC stream of 2 channels at 48000 Hz and about
// 128 kbit/s, nothing else, lasting `seconds` (the edit list hides the encoder's priming).
inline void verifyRingtone(const QString &path, double seconds) {
    const QJsonObject probed = probe(path);
    const QJsonArray streams = streamsOf(probed);
    QCOMPARE(streams.size(), 1);
    const QJsonObject a = streams[0].toObject();
    QCOMPARE(a.value("codec_type").toString(), QStringLiteral("audio"));
    QCOMPARE(a.value("codec_name").toString(), QStringLiteral("aac"));
    QCOMPARE(a.value("profile").toString(), QStringLiteral("LC"));
    QCOMPARE(a.value("channels").toInt(), 2);
    QCOMPARE(a.value("sample_rate").toString(), QStringLiteral("48000"));
    const int bitRate = a.value("bit_rate").toString().toInt();
    QVERIFY2(bitRate > 100000 && bitRate < 150000, qPrintable(QString::number(bitRate)));
    QCOMPARE(formatOf(probed).value("tags").toObject().value("major_brand").toString(),
             QStringLiteral("M4A "));
    const double duration = durationOf(probed);
    QVERIFY2(std::abs(duration - seconds) < 0.002, qPrintable(QString::number(duration)));
    QVERIFY(duration <= 40.0);
}

// True when the ringtone's first samples are the source's samples at startSec (left channels,
// both decoded by the ffmpeg command at the ringtone's rate).
inline bool startsAt(const QString &ringtone, const QString &source, int startSec) {
    const QVector<double> cut = leftChannel(decodeS16(ringtone, 2, Rate));
    const QVector<double> full = leftChannel(decodeS16(source, 2, Rate));
    if (cut.size() < 4800)
        return false;
    double match = 0;
    const qsizetype lag = bestLag(cut, full, qsizetype(startSec) * Rate, 4800, 200, &match);
    return lag == 0 && match > 0.9;
}

} // namespace ringtonechecks
