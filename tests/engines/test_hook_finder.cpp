// The hook finder on sound made at test time: songs of a known form (the chorus starts are known from
// the score), click tracks and drum loops at known tempos, and sound with nothing to suggest (speech,
// noise, silence, a file shorter than the segment). The songs come from a generator kept apart from
// the analysis (tests/common/songs/make_song.py) and vary in form, tempo, key, instruments and codec.
#include "hook_finder.h"
#include "media_tools.h"
#include "test_songs.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace quavix::hooks;

namespace {

constexpr int Rate = 48000;
constexpr double SegmentSec = 20;

struct SongRow {
    const char *name;
    const char *form;
    int tempo;
    int key;
    int seed;
    const char *instruments; // lead, comping, pad, bass (General MIDI programs)
    const char *codec;
};

// Forms with and without intros and bridges, a last chorus a semitone up, tempos from 90 to 140.
constexpr SongRow Songs[] = {
    {"intro, bridge, chorus up", "I V C V C B C C+", 120, 2, 3, "73,0,48,33", "mp3"},
    {"no intro", "V C V C C", 96, 7, 11, "65,4,89,34", "aac"},
    {"two verses first", "I V V C V C C+", 132, 0, 5, "81,25,49,38", "mp3"},
    {"chorus early", "I C V C B C", 108, 9, 21, "56,0,50,32", "mp3"},
    {"bridge to chorus up", "V C V C B C+ C+", 140, 4, 8, "71,24,48,33", "aac"},
    {"slow", "I V C V C", 90, 5, 13, "40,0,52,35", "mp3"},
    {"outro", "I V C V C O", 124, 10, 2, "11,16,48,33", "mp3"},
    {"bridge after one chorus", "V V C B C C+", 116, 1, 17, "68,5,91,34", "aac"},
    {"slow with outro", "I V C V C O", 100, 3, 29, "73,27,49,32", "mp3"},
    {"fast, chorus up", "I V C B C C+", 136, 6, 41, "80,1,48,38", "mp3"},
};

struct RhythmRow {
    const char *name;
    const char *kind; // --clicks or --loop
    int tempo;
};

constexpr RhythmRow Rhythms[] = {
    {"clicks at 100", "--clicks", 100},
    {"clicks at 132", "--clicks", 132},
    {"drum loop at 95", "--loop", 95},
    {"drum loop at 124", "--loop", 124},
};

std::vector<double> numbers(const QJsonValue &value) {
    std::vector<double> out;
    for (const QJsonValue &v : value.toArray())
        out.push_back(v.toDouble());
    return out;
}

double nearest(const std::vector<double> &times, double t) {
    double best = 1e9;
    for (double x : times)
        best = std::min(best, std::abs(x - t));
    return best;
}

} // namespace

class TestHookFinder : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::vector<QJsonObject> m_songs;
    std::vector<QJsonObject> m_rhythms;
    int m_songsChecked = 0;
    int m_chorusesFound = 0;

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        std::vector<testsongs::Order> orders;
        int index = 0;
        for (const SongRow &row : Songs) {
            orders.push_back({m_dir.filePath(QStringLiteral("song%1").arg(index++)),
                              {"--form", row.form, "--tempo", QString::number(row.tempo), "--key",
                               QString::number(row.key), "--seed", QString::number(row.seed), "--instruments",
                               row.instruments, "--codec", row.codec}});
        }
        for (const RhythmRow &row : Rhythms) {
            orders.push_back({m_dir.filePath(QStringLiteral("rhythm%1").arg(index++)),
                              {row.kind, "--tempo", QString::number(row.tempo), "--bars", "16"}});
        }
        const std::vector<QJsonObject> made = testsongs::make(orders);
        m_songs.assign(made.begin(), made.begin() + std::size(Songs));
        m_rhythms.assign(made.begin() + std::size(Songs), made.end());
    }

    // Each song: suggestions inside it, on its bar lines, apart, best first; whether the first starts
    // on a chorus is counted over the table (a method that is right on most songs is what is asked).
    void song_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(Songs)); ++i)
            QTest::newRow(Songs[i].name) << i;
    }
    void song() {
        QFETCH(int, index);
        const QJsonObject &score = m_songs[size_t(index)];
        QVERIFY2(!score.isEmpty(), "the song could not be made");
        const SongAnalysis song = analyseSong(score["file"].toString().toStdString());
        QVERIFY2(song.ok, song.error.c_str());
        // The score's length, and the sound's last notes ringing out.
        QVERIFY(song.durationSec > score["duration"].toDouble() - 1);
        QVERIFY(song.durationSec < score["duration"].toDouble() + 10);
        const double tempo = score["tempo"].toDouble();
        QVERIFY2(std::abs(song.tempoBpm - tempo) < 0.03 * tempo, qPrintable(QString::number(song.tempoBpm)));
        QCOMPARE(song.chroma.size(), song.beatSec.size());
        QCOMPARE(song.loudness.size(), song.beatSec.size());

        const auto length = std::int64_t(SegmentSec * Rate);
        const std::vector<Suggestion> found = suggest(song, length, Rate);
        QVERIFY(!found.empty());
        QVERIFY(found.size() <= 3);
        for (size_t i = 0; i < found.size(); ++i) {
            const Suggestion &s = found[i];
            QCOMPARE(s.endSample - s.startSample, length);
            QVERIFY(s.startSample >= 0 && s.endSample <= std::int64_t(song.durationSec * Rate));
            QVERIFY(nearest(song.barSec, double(s.startSample) / Rate) < 0.001);
            QVERIFY(s.score >= 0 && s.score <= 1);
            if (i > 0)
                QVERIFY(s.score <= found[i - 1].score);
            for (size_t j = 0; j < i; ++j)
                QVERIFY(s.startSample >= found[j].endSample || s.endSample <= found[j].startSample);
        }
        const double start = double(found.front().startSample) / Rate;
        const double off = nearest(numbers(score["chorus_starts"]), start);
        qInfo("first suggestion %.3f s, %.3f s from a chorus's start", start, off);
        ++m_songsChecked;
        m_chorusesFound += off <= 0.5 ? 1 : 0;
    }
    void song_chorusFoundInEightOfTen() {
        QCOMPARE(m_songsChecked, int(std::size(Songs)));
        QVERIFY2(m_chorusesFound >= 8, qPrintable(QStringLiteral("%1 of 10").arg(m_chorusesFound)));
    }

    // Beats within 20 ms of the score's, at its tempo (not half or double), and bar lines on its ones.
    void rhythm_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(Rhythms)); ++i)
            QTest::newRow(Rhythms[i].name) << i;
    }
    void rhythm() {
        QFETCH(int, index);
        const QJsonObject &score = m_rhythms[size_t(index)];
        QVERIFY2(!score.isEmpty(), "the rhythm could not be made");
        const SongAnalysis song = analyseSong(score["file"].toString().toStdString());
        QVERIFY2(song.ok, song.error.c_str());
        const double tempo = score["tempo"].toDouble();
        QVERIFY2(std::abs(song.tempoBpm - tempo) < 0.02 * tempo, qPrintable(QString::number(song.tempoBpm)));
        const std::vector<double> beats = numbers(score["beats"]);
        const std::vector<double> bars = numbers(score["bars"]);
        // Away from the ends, where a tracker has too little on one side.
        const double from = 2, to = score["duration"].toDouble() - 2;
        int inside = 0;
        for (double beat : song.beatSec) {
            if (beat < from || beat > to)
                continue;
            ++inside;
            QVERIFY2(nearest(beats, beat) <= 0.020, qPrintable(QStringLiteral("beat at %1").arg(beat)));
        }
        int expected = 0;
        for (double beat : beats)
            expected += beat >= from && beat <= to ? 1 : 0;
        QVERIFY2(std::abs(inside - expected) <= 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(inside).arg(expected)));
        int barsInside = 0;
        for (double bar : song.barSec) {
            if (bar < from || bar > to)
                continue;
            ++barsInside;
            QVERIFY2(nearest(bars, bar) <= 0.020, qPrintable(QStringLiteral("bar at %1").arg(bar)));
        }
        QVERIFY(barsInside >= expected / 4 - 1);
    }

    // Sound without a song in it: no suggestion (and no crash).
    void nothingToSuggest_data() {
        QTest::addColumn<QStringList>("make"); // ffmpeg's arguments before the output, or espeak-ng's
        QTest::addColumn<bool>("speech");
        QTest::newRow("white noise") << QStringList{"-f", "lavfi", "-i", "anoisesrc=d=60:c=white:seed=3"}
                                     << false;
        QTest::newRow("pink noise") << QStringList{"-f", "lavfi", "-i", "anoisesrc=d=60:c=pink:seed=5"}
                                    << false;
        QTest::newRow("silence") << QStringList{"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "60"}
                                 << false;
        QTest::newRow("five seconds of a song") << QStringList{"-t", "5"} << false;
        QTest::newRow("speech")
            << QStringList{"Quite a while ago, a traveller walked from the harbour to the old mill by the "
                           "river. "
                           "She counted the boats, noted the weather, and wrote a letter to her brother "
                           "about "
                           "prices at the market, the new bridge, and a neighbour who kept bees. Later that "
                           "evening the lamps were lit along the road, a cart lost a wheel near the inn, and "
                           "two dogs argued over a bone until the baker chased them off with a broom."}
            << true;
    }
    void nothingToSuggest() {
        QFETCH(QStringList, make);
        QFETCH(bool, speech);
        const QString path =
            m_dir.filePath(QStringLiteral("%1.mp3").arg(QTest::currentDataTag()).replace(u' ', u'_'));
        if (speech) {
            const QString wav = m_dir.filePath(QStringLiteral("speech.wav"));
            QCOMPARE(mediatools::runTool(QStringLiteral("espeak-ng"), {"-w", wav, make.join(u' ')}).exitCode,
                     0);
            QVERIFY(mediatools::ffmpeg({"-i", wav, path}));
        } else if (make.first() == QLatin1String("-t")) {
            QVERIFY(!m_songs.front().isEmpty());
            QVERIFY(mediatools::ffmpeg(QStringList{"-ss", "30", "-i", m_songs.front()["file"].toString()} +
                                       make + QStringList{path}));
        } else {
            QVERIFY(mediatools::ffmpeg(make + QStringList{"-t", "60", path}));
        }
        const SongAnalysis song = analyseSong(path.toStdString());
        QVERIFY2(song.ok, song.error.c_str());
        QCOMPARE(suggest(song, std::int64_t(SegmentSec * Rate), Rate).size(), size_t(0));
        // The same for the longest segment, and for one shorter than a bar.
        QCOMPARE(suggest(song, std::int64_t(40) * Rate, Rate).size(), size_t(0));
    }

    // Music nobody here wrote (a game's themes, from a Debian package): whatever is suggested lies in
    // the file, starts on a bar line at a plausible tempo and does not overlap; a theme with a beat
    // gets a suggestion, a two-second sound effect none.
    void realMusic_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fewest"); // suggestions of 30 s at the least
        QTest::newRow("main theme, one player") << "frozen-mainzik-1p.ogg" << 1;
        QTest::newRow("main theme, two players") << "frozen-mainzik-2p.ogg" << 1;
        QTest::newRow("introduction") << "introzik.ogg" << 0;
        QTest::newRow("applause") << "applause.ogg" << 0;
    }
    void realMusic() {
        QFETCH(QString, name);
        QFETCH(int, fewest);
        const QString path = QStringLiteral("/usr/share/games/frozen-bubble/snd/") + name;
        QVERIFY2(QFile::exists(path), "frozen-bubble-data is not installed (scripts/install-deps.sh)");
        const SongAnalysis song = analyseSong(path.toStdString());
        QVERIFY2(song.ok, song.error.c_str());
        const auto length = std::int64_t(30) * Rate;
        const std::vector<Suggestion> found = suggest(song, length, Rate);
        QVERIFY2(int(found.size()) >= fewest && found.size() <= 3, qPrintable(QString::number(found.size())));
        if (!found.empty())
            QVERIFY2(song.tempoBpm >= 50 && song.tempoBpm <= 220, qPrintable(QString::number(song.tempoBpm)));
        for (size_t i = 0; i < found.size(); ++i) {
            const Suggestion &s = found[i];
            QCOMPARE(s.endSample - s.startSample, length);
            QVERIFY(s.startSample >= 0 && s.endSample <= std::int64_t(song.durationSec * Rate) + 1);
            QVERIFY(nearest(song.barSec, double(s.startSample) / Rate) < 0.001);
            for (size_t j = 0; j < i; ++j)
                QVERIFY(s.startSample >= found[j].endSample || s.endSample <= found[j].startSample);
        }
    }

    // What cannot be analysed says why; a cancel stops the work.
    void failures() {
        const SongAnalysis missing = analyseSong(m_dir.filePath(QStringLiteral("missing.mp3")).toStdString());
        QVERIFY(!missing.ok);
        QVERIFY(!missing.error.empty());
        QVERIFY(!missing.cancelled);
        const QString text = m_dir.filePath(QStringLiteral("notes.mp3"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        QVERIFY(!analyseSong(text.toStdString()).ok);

        QVERIFY(!m_songs.front().isEmpty());
        const std::atomic<bool> cancel{true};
        const SongAnalysis cancelled = analyseSong(m_songs.front()["file"].toString().toStdString(), &cancel);
        QVERIFY(cancelled.cancelled);
        QVERIFY(!cancelled.ok);
        QVERIFY(suggest(cancelled, 20 * Rate, Rate).empty());
    }
};

QTEST_GUILESS_MAIN(TestHookFinder)
#include "test_hook_finder.moc"
