// --suggest and --make-ringtone --start hook, run as a script runs the built program: on a song of
// a known form (made at test time from MIDI), on noise, on a file shorter than the segment and on a
// missing one.
#include "cli/exit_status.h"
#include "media_tools.h"
#include "test_songs.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace quavix::cli;

namespace {

// One finished run of the program. The defaults double as the failure value: a run that doesn't
// start or doesn't end in time leaves status -1 and both outputs empty.
struct Result {
    int status = -1;
    QStringList lines; // standard output
    QString errors;
};

} // namespace

// Qt Test calls initTestCase once before the tests, so the song, noise and short files are made a
// single time and the tests only read them. Each test then starts the built program through run()
// and judges it by exit status, output and written files.
class TestSuggest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // What testsongs::make reports about the song: the tests read its "file", "duration" and
    // "chorus_starts", the last two in seconds.
    QJsonObject m_score;
    QString m_song;
    QString m_noise;
    QString m_short;

    // The program with no display and a home of its own.
    Result run(const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed rather than set empty, so that a display on the developer's machine can't hide a
        // dependence on one.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        // The XDG variables take precedence over HOME, so setting HOME alone would let inherited
        // values lead to the user's real config and cache.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUAVIX_PROGRAM), arguments);
        Result result;
        if (!process.waitForFinished(300000))
            return result;
        // exitCode() is meaningful only after a normal exit, so a crash is reported as -1.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // Skipping empty parts drops the piece after the final newline; otherwise one line of
        // output would count as two.
        result.lines =
            QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        result.errors = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    double nearestChorus(double start) const {
        // With no chorus listed this large value is returned, so the caller's 0.5 s check fails
        // instead of passing.
        double best = 1e9;
        for (const QJsonValue &chorus : m_score["chorus_starts"].toArray())
            best = std::min(best, std::abs(chorus.toDouble() - start));
        return best;
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const std::vector<QJsonObject> made =
            testsongs::make({{m_dir.filePath(QStringLiteral("song")),
                              {"--form", "I V C V C B C C+", "--tempo", "118", "--key", "4", "--seed", "12",
                               "--codec", "mp3"}}});
        m_score = made.front();
        QVERIFY(!m_score.isEmpty());
        m_song = m_score["file"].toString();
        m_noise = m_dir.filePath(QStringLiteral("noise.mp3"));
        QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "anoisesrc=d=60:c=pink:seed=9", m_noise}));
        m_short = m_dir.filePath(QStringLiteral("short.mp3"));
        // Five seconds taken from 20 s into the song, well under the 40 s used when no --length is
        // given.
        QVERIFY(mediatools::ffmpeg({"-ss", "20", "-t", "5", "-i", m_song, m_short}));
    }

    // Up to three lines "START END", best first, of the length asked for (40 s unless given), apart;
    // on this song the first starts on a chorus.
    void suggest_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<double>("length");
        QTest::newRow("40 s") << QStringList{} << 40.0;
        QTest::newRow("25.5 s") << QStringList{"--length", "25.5"} << 25.5;
    }
    void suggest() {
        QFETCH(QStringList, options);
        QFETCH(double, length);
        const Result result = run(QStringList{"--suggest", m_song} + options);
        QCOMPARE(result.status, int(Success));
        QVERIFY2(!result.lines.isEmpty() && result.lines.size() <= 3, qPrintable(result.errors));
        // Anchored at both ends and without a sign, so a negative time, extra text or a different
        // number of decimals fails.
        const QRegularExpression line(QStringLiteral("^(\\d+\\.\\d{3}) (\\d+\\.\\d{3})$"));
        std::vector<std::pair<double, double>> parts;
        for (const QString &text : result.lines) {
            const QRegularExpressionMatch match = line.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(text));
            const double start = match.captured(1).toDouble(), end = match.captured(2).toDouble();
            // Each time is printed to 0.001 s, so rounding both can shift their difference by
            // 0.001; the rest is room for floating point.
            QVERIFY(std::abs(end - start - length) < 0.0015);
            QVERIFY(start >= 0 && end <= m_score["duration"].toDouble() + 10);
            // Suggestions are ranked, not sorted by time, so a part may lie on either side of an
            // earlier one. Parts that touch, such as 40-80 and 80-120, pass.
            for (const auto &[otherStart, otherEnd] : parts)
                QVERIFY(start >= otherEnd - 0.0015 || end <= otherStart + 0.0015);
            parts.emplace_back(start, end);
        }
        QVERIFY2(nearestChorus(parts.front().first) <= 0.5, qPrintable(result.lines.join(u',')));
    }

    // Nothing to suggest: no line, the reason on standard error, status 0; a missing file is an error.
    void nothing_data() {
        // nothing() looks these names up in m_dir, so the first two must match the files
        // initTestCase makes, and no test may create missing.mp3.
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("status");
        QTest::newRow("noise") << QStringLiteral("noise.mp3") << int(Success);
        QTest::newRow("shorter than the segment") << QStringLiteral("short.mp3") << int(Success);
        QTest::newRow("missing") << QStringLiteral("missing.mp3") << int(UnreadableSource);
    }
    void nothing() {
        QFETCH(QString, source);
        QFETCH(int, status);
        const Result result = run({"--suggest", m_dir.filePath(source)});
        QCOMPARE(result.status, status);
        QVERIFY(result.lines.isEmpty());
        QVERIFY(result.errors.startsWith(QLatin1String("quavix: ")));
    }

    // --start hook cuts at the first suggestion, through the session as any start; with nothing to
    // suggest, nothing is written.
    void startAtHook() {
        // The length must equal the one given to --make-ringtone below, since the start found here
        // is taken as the place of that cut.
        const Result suggested = run({"--suggest", m_song, "--length", "20"});
        QCOMPARE(suggested.status, int(Success));
        QVERIFY(!suggested.lines.isEmpty());
        const double start = suggested.lines.front().section(u' ', 0, 0).toDouble();

        const QString ringtone = m_dir.filePath(QStringLiteral("hook.m4r"));
        // Fades are turned off so that the cut keeps the source's levels and can be correlated
        // with it.
        const Result made = run({"--make-ringtone", m_song, "--start", "hook", "--length", "20", "--fade-in",
                                 "0", "--fade-out", "0", "--output", ringtone});
        QVERIFY2(made.status == int(Success), qPrintable(made.errors));
        QVERIFY(std::abs(mediatools::durationOf(mediatools::probe(ringtone)) - 20) < 0.1);
        // Its sound is the source's from the suggestion's start.
        constexpr int Rate = 48000;
        // The first second is dropped from the cut, which is why the expected position below is
        // start + 1. For a start of 30.25 s that is 31.25 * 48000 = sample 1500000. The duration
        // check above ensures that enough samples remain for the window, as bestLag doesn't check
        // the cut's size.
        const QVector<double> cut =
            mediatools::leftChannel(mediatools::decodeS16(ringtone, 2, Rate)).mid(Rate);
        const QVector<double> full = mediatools::leftChannel(mediatools::decodeS16(m_song, 2, Rate));
        double match = 0;
        // Compares half a second (24000 samples) at shifts of up to 0.1 s (4800 samples) either
        // way. If no shift fits inside the song, match becomes -2 and the check below fails.
        const qsizetype lag = mediatools::bestLag(cut, full, qsizetype(std::llround((start + 1) * Rate)),
                                                  Rate / 2, Rate / 10, &match);
        // The best shift must be within 48 samples, 1 ms. The correlation is needed too, because
        // bestLag returns some shift even for unrelated sound.
        QVERIFY2(std::abs(lag) <= Rate / 1000 && match > 0.9,
                 qPrintable(QStringLiteral("%1 %2").arg(lag).arg(match)));

        const QString none = m_dir.filePath(QStringLiteral("noise.m4r"));
        // Unlike --suggest, which exits with Success on the same noise, a ringtone that can't be
        // placed is an error with its own status.
        const Result refused = run({"--make-ringtone", m_noise, "--start", "hook", "--output", none});
        QCOMPARE(refused.status, int(NoHook));
        QVERIFY(refused.errors.contains(QLatin1String("--start TIME")));
        QVERIFY(!QFile::exists(none));
    }
};

// Runs the tests under QCoreApplication, so the test program needs no display either.
QTEST_GUILESS_MAIN(TestSuggest)
#include "test_suggest.moc"
