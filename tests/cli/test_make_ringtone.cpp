// The built program run as a script runs it: no display, output through pipes. Each row checks
// the exit status, the message, and what is on disk afterwards: the ringtone, or nothing new, an
// untouched source, an untouched earlier file, and no temporary file left behind.
#include "../common/ringtone_checks.h"
#include "../export/privileged_fs.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "common/ini_file.h"
#include "common/lang_text.h"
#include "common/language_choice.h"
#include "session/session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quavix::cli;
using namespace ringtonechecks;
using quavix::Segment;
using quavix::Session;

namespace {

// The length of a source's sound as decoded, in seconds: what the window's waveform holds.
double decodedSeconds(const QString &path) {
    // Two channels are asked for, so half the values are frames, and 2 × Rate values make one
    // second. The length comes from the decoded sound and not from the header, which for m_cut
    // tells about three times too much.
    return double(decodeS16(path, 2, Rate).size() / 2) / Rate;
}

// True when the ringtone's samples are the source's from `at` (both decoded by the ffmpeg command at
// the ringtone's rate), compared from `skip` samples in (past a fade-in, which the encoder's noise
// covers at first).
bool startsAtSample(const QString &ringtone, const QString &source, qsizetype at, qsizetype skip) {
    // The first `skip` samples are dropped here and the same number is added to `at` below, so a
    // lag of 0 still means that the ringtone begins at `at`.
    const QVector<double> cut = leftChannel(decodeS16(ringtone, 2, Rate)).mid(skip);
    const QVector<double> full = leftChannel(decodeS16(source, 2, Rate));
    // The comparison takes 4800 samples. A ringtone with fewer left after the skip fails instead
    // of being judged on less.
    if (cut.size() < 4800)
        return false;
    double match = 0;
    // A cut that is one sample off fails on the lag, while the 0.9 leaves room for what lossy
    // encoding changes. The lag is tested first because that call is also what fills `match`.
    return bestLag(cut, full, at + skip, 4800, 200, &match) == 0 && match > 0.9;
}

// The root mean square of `n` samples of `samples` from `at`.
double rms(const QVector<double> &samples, qsizetype at, qsizetype n) {
    // Samples past the end of the vector are left out of the sum but still counted in `n`, so they
    // weigh as silence. `at` must not be negative and `n` must be above zero.
    double sum = 0;
    for (qsizetype i = at; i < at + n && i < samples.size(); ++i)
        sum += samples[i] * samples[i];
    return std::sqrt(sum / double(n));
}

// Plain text and not audio, so verifyRingtone cannot take it for a new ringtone, and a byte
// comparison shows whether a run touched the file.
const QByteArray OldRingtone = "an earlier ringtone, not to be lost";

// A file that cannot be opened gives an empty array, so a source that vanished during a run no
// longer equals the hash taken before it.
QByteArray hashOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// Every file under folder, hidden ones included, relative to it.
QStringList filesUnder(const QString &folder) {
    // Folders themselves are not listed, so an empty folder gives an empty list. A caller that
    // must also notice a leftover folder needs QDir::entryList, as the Nothing case of
    // makeRingtone does.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator gives files in no fixed order. Sorting lets callers compare the result with a
    // literal list.
    files.sort();
    return files;
}

} // namespace

// The sources are made once in initTestCase and shared by the slots below. Each slot then starts
// the built program in a fresh temporary home, waits for it, and judges the exit code, the output
// and the files left there. Since the sources are shared, a test that let the program change one
// would upset the tests after it.
class TestMakeRingtone : public QObject {
    Q_OBJECT

  public:
    // What the output folder must hold after a run. Made: a ringtone equal to what the session
    // predicts. Nothing: no entry at all, not even a folder. Kept: the earlier file with its old
    // bytes and no other file.
    enum Expect { Made, Nothing, Kept };
    // Registers the enum with Qt's meta-object system, so that it can be a test data column and be
    // fetched by type.
    Q_ENUM(Expect)

  private:
    // Made when the test object is constructed and removed with it. Its random last part is why
    // the rows write %media and %medianame instead of a fixed path.
    QTemporaryDir m_media{QDir::currentPath() + QStringLiteral("/media-XXXXXX")};
    // 50 s of noise as a stereo MP3 at 44.1 kHz. Rows with starts near the end, such as 45 or
    // 1:00, depend on that length.
    QString m_song;
    QString m_odd;     // 20.55 s, its length told exactly
    QString m_cut;     // an MP3 cut short: its header tells three times the sound it holds
    QString m_cutLast; // the last whole second of m_cut's sound
    QString m_tone;    // a source named as a ringtone

    QString media(const QString &name) const { return m_media.filePath(name); }

    // The program with no display at all and its own home.
    QProcess *launch(const QString &home, const QStringList &arguments,
                     const QString &program = QStringLiteral(QUAVIX_PROGRAM)) {
        // The test object is the parent, so the process object lives until the whole test ends and
        // callers need not delete it.
        auto *process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes as well as the two display variables, because an inherited value
        // such as offscreen would hide a run that needs a display.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home);
        // With the configuration and the cache both under home, a run cannot pick up the settings
        // of the user who runs the tests, and the tests can look for leftovers in known places.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        process->setProcessEnvironment(env);
        // Relative paths in the arguments resolve against home, which the row with relative paths
        // relies on.
        process->setWorkingDirectory(home);
        // This returns without waiting for the program. Callers wait with waitForFinished, and
        // interrupted() uses the time in between to send its signal.
        process->start(program, arguments);
        return process;
    }

  private Q_SLOTS:
    // Qt Test runs this once before the other slots, and a failed check here keeps them from
    // running without their sources.
    void initTestCase() {
        QVERIFY(m_media.isValid());
        // The sources are noise because noise does not repeat itself: a piece of it matches at one
        // place only, so the start of a cut can be found to the sample. A steady tone would match
        // at many lags.
        m_song = media(QStringLiteral("song.mp3"));
        QVERIFY(
            mediatools::ffmpeg(mediatools::noiseInput(50) + QStringList{"-ac", "2", "-ar", "44100", m_song}));
        // A file whose name promises music but holds none.
        QFile text(media(QStringLiteral("notes.mp3")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("these are not the sounds you are looking for\n");
        text.close();
        // The film lasts 2 s and its row asks for 1 s, so the refusal can come only from the
        // missing sound and not from the length.
        QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "testsrc=d=2:s=160x120:r=10", "-an", "-c:v", "mpeg4",
                                    media(QStringLiteral("silent-film.mp4"))}));
        // A long source: converting 40 s of it takes long enough to interrupt.
        QVERIFY(mediatools::ffmpeg(
            mediatools::noiseInput(60) +
            QStringList{"-ac", "2", "-ar", "192000", "-c:a", "flac", media(QStringLiteral("long.flac"))}));
        // 8 s of digital silence, longer than the 5 s its row asks for. Such a file does have a
        // sound stream, unlike the film above, so it tests another way to reach NoSound.
        QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "8",
                                    media(QStringLiteral("silence.wav"))}));
        // At 48 kHz, 20.55 s is 986400 samples, and FLAC is lossless, so the decoded length is
        // exact. The 0.55 s after the last whole second is what the rows about the true end need.
        m_odd = media(QStringLiteral("odd.flac"));
        QVERIFY(mediatools::ffmpeg(mediatools::noiseInput(20.55, 3) +
                                   QStringList{"-ac", "2", "-ar", "48000", "-c:a", "flac", m_odd}));
        // ffmpeg chooses a container by the file name unless told otherwise, so -f ipod names it
        // outright for the .m4r ending.
        m_tone = media(QStringLiteral("tone.m4r"));
        QVERIFY(
            mediatools::ffmpeg(mediatools::noiseInput(10) +
                               QStringList{"-ac", "2", "-ar", "48000", "-c:a", "aac", "-f", "ipod", m_tone}));
        // 30 s at a constant 128 kbit/s is about 480 kB, so the first third, about 160 kB, holds
        // close to 10 s of sound.
        const QString whole = media(QStringLiteral("whole.mp3"));
        QVERIFY(mediatools::ffmpeg(mediatools::noiseInput(30, 5) +
                                   QStringList{"-ac", "2", "-ar", "44100", "-b:a", "128k", whole}));
        QFile full(whole);
        QVERIFY(full.open(QIODevice::ReadOnly));
        const QByteArray bytes = full.readAll();
        m_cut = media(QStringLiteral("cut.mp3"));
        // Cut where the sound ends well inside a second (about 16 kB a second at 128 kbit/s).
        double cutSeconds = 0;
        // Tries up to six sizes over about one second of sound. Each step of 3000 bytes adds about
        // 0.19 s, less than the 0.6 s span that is accepted, so the steps cannot jump over it.
        for (qsizetype size = bytes.size() / 3; size < bytes.size() / 3 + 16000; size += 3000) {
            QFile cut(m_cut);
            QVERIFY(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
            cut.write(bytes.left(size));
            // Closed before decoding, so that the bytes have left the buffer when another process
            // reads the file.
            cut.close();
            cutSeconds = decodedSeconds(m_cut);
            const double fraction = cutSeconds - std::floor(cutSeconds);
            // A sound of 10.4 s ends the search, while 10.05 s or 9.95 s goes on: too near a whole
            // second, the last whole second and the true end would be hard to tell apart.
            if (fraction > 0.2 && fraction < 0.8)
                break;
        }
        // Rows depend on both bounds. A start at 5 must lie inside the sound, and a start at 20
        // must lie past its end.
        QVERIFY2(cutSeconds > 5 && cutSeconds < 15, qPrintable(QString::number(cutSeconds)));
        QVERIFY(cutSeconds - std::floor(cutSeconds) > 0.2);
        // The conversion drops the fraction, so 10.4 s gives "10". The rows use it as %cutlast, a
        // start with less than a second of sound after it.
        m_cutLast = QString::number(int(cutSeconds));
    }

    // The values of a row must follow the order of the columns. The arguments hold %-markers
    // because the home folder of a run does not exist yet when the rows are built; makeRingtone
    // fills them in.
    void makeRingtone_data() {
        QTest::addColumn<QStringList>("arguments"); // %song, %dir, %media replaced
        QTest::addColumn<bool>("outputThere");      // an earlier file at the output
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // in the error output; empty: nothing there
        QTest::addColumn<Expect>("expect");
        // The fades the window remembers ("in,out" in milliseconds); empty: none remembered.
        QTest::addColumn<QString>("remembered");

        // The output most rows share. It has to stay the same file as `output` in makeRingtone,
        // which is where the checks look.
        const QStringList out{"--output", "%dir/out/ring.m4r"};
        // The return type is written out because a plain lambda would deduce QTestData by value,
        // and the row has to be filled in place.
        auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
        // For runs that succeed with no earlier file. An empty message demands an empty error
        // output, so a row that expects a note has to name it.
        auto made = [&](const char *name, const QStringList &arguments, const QString &message = QString(),
                        const QString &remembered = QString()) {
            row(name) << arguments + out << false << int(Success) << message << Made << remembered;
        };
        // Unlike `made`, this does not append `out`, since several rows name an output of their
        // own. What must be on disk follows from outputThere: an earlier file has to be kept,
        // otherwise nothing may appear.
        auto refused = [&](const char *name, const QStringList &arguments, int status, const char *message,
                           bool outputThere = false) {
            row(name) << arguments << outputThere << status << QString::fromUtf8(message)
                      << (outputThere ? Kept : Nothing) << QString();
        };
        // Each made ringtone is checked against the window's session driven the same way.
        made("length", {"--make-ringtone", "%song", "--start", "5", "--length", "10"});
        // From 5 s to 45 s is 40 s, the longest ringtone allowed, so this row also tests that the
        // limit itself is accepted.
        made("end as the window shows it",
             {"--make-ringtone", "%song", "--start", "00:00:05", "--end", "0:45"});
        // 45 + 10 is 55 s, but the song ends near 50 s, so about 5 s remain. The run still
        // succeeds and tells of the change in a note on the error output.
        made("a cut past the end ends with the source",
             {"--make-ringtone", "%song", "--start", "45", "--length", "10"}, "note: made");
        made("fractional times", {"--make-ringtone", "%odd", "--start", "0:10.25", "--length", "2.5"});
        // 7.125 − 3.5 gives 3.625 s, with the start in plain seconds and the end in the long form
        // with hours.
        made("fractional end", {"--make-ringtone", "%odd", "--start", "3.5", "--end", "00:00:07.125"});
        // The typed times alone give 4.5 s. With 0:20 taken as the true end, 20.55 s, the cut is
        // 5.05 s, and the note tells of the difference.
        made("an end at the last whole second is the true end",
             {"--make-ringtone", "%odd", "--start", "0:15.5", "--end", "0:20"}, "note: made");
        // Only 0.55 s of sound lies after 20 s. Where the start moves to is not written here: the
        // session in makeRingtone works it out.
        made("the minimum at the end: the start moves back",
             {"--make-ringtone", "%odd", "--start", "20", "--length", "10"}, "note: made");
        // The header promises about 30 s. A cut that believed it would claim 25 s from the start
        // at 5, where only about 5 s of sound exist.
        made("a truncated file: its true end", {"--make-ringtone", "%cut", "--start", "5", "--length", "30"},
             "note: made");
        made("a truncated file: the minimum",
             {"--make-ringtone", "%cut", "--start", "%cutlast", "--length", "5"}, "note: made");
        made("fades", {"--make-ringtone", "%odd", "--start", "5", "--length", "10", "--fade-in", "2",
                       "--fade-out", "1.5"});
        made("remembered fades", {"--make-ringtone", "%odd", "--start", "5", "--length", "10"}, QString(),
             "3000,2000");
        // Giving one fade sets aside both remembered ones: the 3 s fade-in must be absent although
        // only --fade-out is on the command line.
        made("fades given take the place of the remembered ones",
             {"--make-ringtone", "%odd", "--start", "5", "--length", "10", "--fade-out", "1"}, QString(),
             "3000,0");
        // The two fades ask for 20 s within 4 s. The session decides the shares, and the check
        // then wants a fade at both ends.
        made("fades longer than the segment share it", {"--make-ringtone", "%odd", "--start", "5", "--length",
                                                        "4", "--fade-in", "10", "--fade-out", "10"});
        // out/ring.m4r is taken from the working directory, which launch sets to home, so it is
        // the same file the other rows write.
        row("relative paths") << QStringList{"--make-ringtone", "%media/song.mp3",
                                             "--start",         "0",
                                             "--length",        "3",
                                             "--output",        "out/ring.m4r"}
                              << false << int(Success) << QString() << Made << QString();
        // The earlier file is text, so the checks for Made can pass only if it was really
        // replaced.
        row("an earlier file, --replace")
            << QStringList{"--make-ringtone", "%song", "--start", "1", "--length", "2", "--replace"} + out
            << true << int(Success) << QString() << Made << QString();
        // -31 and -5 lie one step outside the range on either side, "loud" is no number and -14.5
        // is not whole. The accepted bounds, -30 and -6, are rows of loudness().
        for (const char *value : {"-31", "-5", "loud", "-14.5"})
            refused(qPrintable(QStringLiteral("--loudness %1").arg(QLatin1String(value))),
                    QStringList{"--make-ringtone", "%song", "--start", "0", "--length", "5", "--loudness",
                                value} +
                        out,
                    BadArguments, "--loudness takes a whole number of LUFS from -30 to -6");
        refused(
            "--loudness of silence",
            QStringList{"--make-ringtone", "%silence", "--start", "0", "--length", "5", "--loudness", "-14"} +
                out,
            NoSound, "is silent or nearly so");
        refused("an earlier file, no --replace",
                QStringList{"--make-ringtone", "%song", "--start", "1", "--length", "2"} + out, OutputExists,
                "already exists; add --replace", true);
        // Two refusals apply here, a missing source and an existing output without --replace. The
        // status and the message show which comes first.
        refused("a missing source is told before the file at the output",
                QStringList{"--make-ringtone", "%media/gone.mp3", "--start", "1", "--length", "2"} + out,
                UnreadableSource, "no such file", true);
        refused("a source that is no media file is told before the file at the output",
                QStringList{"--make-ringtone", "%media/notes.mp3", "--start", "1", "--length", "2"} + out,
                UnreadableSource, "cannot be read as a music or video file", true);
        // 1:00 is 60 s, and the song lasts about 50 s.
        refused("a start past the end",
                QStringList{"--make-ringtone", "%song", "--start", "1:00", "--length", "10"} + out,
                BadArguments, "past the end");
        // 20 s is inside the 30 s that the header tells but past the sound, which initTestCase
        // holds below 15 s.
        refused("a start past the true end of a truncated file",
                QStringList{"--make-ringtone", "%cut", "--start", "20", "--length", "5"} + out, BadArguments,
                "past the end");
        refused(
            "not a ringtone's extension",
            {"--make-ringtone", "%song", "--start", "0", "--length", "5", "--output", "%dir/out/ring.mp3"},
            BadArguments, "--output must name a .m4r file");
        refused(
            "a fade too long",
            QStringList{"--make-ringtone", "%song", "--start", "0", "--length", "5", "--fade-in", "10.5"} +
                out,
            BadArguments, "--fade-in takes 0 to 10 seconds");
        // --replace is given to show that it does not lift this refusal.
        refused("the private temporary folder",
                {"--make-ringtone", "%song", "--start", "0", "--length", "5", "--replace", "--output",
                 "%dir/cache/korvel/ring.m4r"},
                BadArguments, "keeps its own files");
        // The folder `new` does not exist yet, so its place has to be recognised from the path
        // before anything is made. makeRingtone checks afterwards that no file is left in the
        // cache.
        refused("a new folder in the private temporary folder",
                {"--make-ringtone", "%song", "--start", "0", "--length", "5", "--output",
                 "%dir/cache/korvel/new/ring.m4r"},
                BadArguments, "keeps its own files");
        refused("the settings folder",
                {"--make-ringtone", "%song", "--start", "0", "--length", "5", "--output",
                 "%dir/config/korvel/ring.m4r"},
                BadArguments, "keeps its own files");
        // `out` exists but `a` does not, so `b` has nowhere to go. One missing folder is made, as
        // the next row shows, but not a chain of them, and no part of the chain may remain.
        refused("a folder whose own folder is missing",
                {"--make-ringtone", "%song", "--start", "0", "--length", "5", "--output",
                 "%dir/out/a/b/ring.m4r"},
                OutputNotWritable, "cannot be made");
        // The marker becomes 300 letters, longer than the 255 bytes that common Linux file systems
        // allow for a name. The folder `fresh` can be made but the file in it cannot, and then
        // `fresh` has to be gone again.
        refused("a failed run removes the folder it made",
                {"--make-ringtone", "%song", "--start", "0", "--length", "2", "--output",
                 "%dir/out/fresh/%longname.m4r"},
                OutputNotWritable, "could not be written");

        row("the source as the output, even with --replace")
            << QStringList{"--make-ringtone", "%tone",    "--start", "0", "--length", "5",
                           "--replace",       "--output", "%tone"}
            << false << int(BadArguments) << "is the source" << Nothing << QString();
        // The path goes up out of the media folder and back in, with a doubled slash. Comparing
        // the two paths as text would take them for different files.
        row("the source by another spelling")
            << QStringList{"--make-ringtone",
                           "%tone",
                           "--start",
                           "0",
                           "--length",
                           "5",
                           "--replace",
                           "--output",
                           "%media/./../%medianame//tone.m4r"}
            << false << int(BadArguments) << "is the source" << Nothing << QString();
        row("a folder as the output")
            << QStringList{"--make-ringtone", "%song", "--start", "0", "--length", "5", "--output", "%dir/"}
            << false << int(BadArguments) << "is a folder" << Nothing << QString();
        row("unknown option") << QStringList{"--make-ringtone", "%song", "--start",    "0",
                                             "--length",        "5",     "--fade-all", "2"} +
                                     out
                              << false << int(BadArguments) << "unknown option --fade-all" << Nothing
                              << QString();
        // 41 s would fit in the 50 s song, so the limit for ringtones is what refuses it and not
        // the end of the source.
        row("longer than a ringtone")
            << QStringList{"--make-ringtone", "%song", "--start", "0", "--length", "41"} + out << false
            << int(BadArguments) << "at most 40 seconds" << Nothing << QString();
        row("end before start") << QStringList{"--make-ringtone", "%song", "--start", "10", "--end", "0:05"} +
                                       out
                                << false << int(BadArguments) << "--end must come after --start" << Nothing
                                << QString();
        // 75 cannot be a number of seconds after a colon. It must be refused and not carried over
        // to 2:15.
        row("malformed time") << QStringList{"--make-ringtone", "%song", "--start", "1:75", "--length", "5"} +
                                     out
                              << false << int(BadArguments) << "takes a time such as" << Nothing << QString();
        row("no output") << QStringList{"--make-ringtone", "%song", "--start", "0", "--length", "5"} << false
                         << int(BadArguments) << "needs --output" << Nothing << QString();

        row("missing source")
            << QStringList{"--make-ringtone", "%media/gone.mp3", "--start", "0", "--length", "5"} + out
            << false << int(UnreadableSource) << "no such file" << Nothing << QString();
        row("not a media file")
            << QStringList{"--make-ringtone", "%media/notes.mp3", "--start", "0", "--length", "5"} + out
            << false << int(UnreadableSource) << "cannot be read as a music or video file" << Nothing
            << QString();
        // One second fits in the 2 s film, so the missing sound is the only reason left to refuse.
        row("a film without sound")
            << QStringList{"--make-ringtone", "%media/silent-film.mp4", "--start", "0", "--length", "1"} + out
            << false << int(NoSound) << "has no sound" << Nothing << QString();
        // a-file is a plain file that makeRingtone creates, so no folder can be made or opened
        // under that name.
        row("a folder that cannot be made")
            << QStringList{"--make-ringtone", "%song", "--start",  "0",
                           "--length",        "5",     "--output", "%dir/a-file/ring.m4r"}
            << false << int(OutputNotWritable) << "could not be created" << Nothing << QString();
    }
    void makeRingtone() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, outputThere);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(Expect, expect);
        QFETCH(QString, remembered);

        // Each row gets a home of its own, removed when the row ends, so no settings or leftovers
        // pass from one row to the next.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString dir = home.path();
        const QString output = dir + QStringLiteral("/out/ring.m4r");
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/out")));
        // The program's own folders, where no ringtone goes.
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/cache/korvel")));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/config/korvel")));
        // `remembered` must hold a comma, as both parts are read. "3000,2000" becomes fadein=3000
        // and fadeout=2000, in milliseconds.
        if (!remembered.isEmpty()) {
            QFile settings(dir + QStringLiteral("/config/korvel/path.ini"));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            const QStringList ms = remembered.split(u',');
            settings.write(QStringLiteral("[path]\nfadein=%1\nfadeout=%2\n").arg(ms[0], ms[1]).toUtf8());
        }
        QFile blocker(dir + QStringLiteral("/a-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // `old` goes out of scope at the end of this block, which closes the file and puts its
        // bytes on disk before the program starts.
        if (outputThere) {
            QFile old(output);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(OldRingtone);
        }
        const QByteArray songHash = hashOf(m_song);
        const QString mediaName = QFileInfo(m_media.path()).fileName();
        // The arguments are changed in place, and the parser is given the same list further down,
        // so the expected result comes from exactly what the program was given.
        for (QString &argument : arguments) {
            // The order matters where one marker begins another. %cutlast has to go before %cut
            // and %medianame before %media; otherwise "%cutlast" would become the path of cut.mp3
            // with "last" behind it.
            argument.replace(QLatin1String("%longname"), QString(300, u'x'))
                .replace(QLatin1String("%song"), m_song)
                .replace(QLatin1String("%odd"), m_odd)
                .replace(QLatin1String("%silence"), media(QStringLiteral("silence.wav")))
                .replace(QLatin1String("%cutlast"), m_cutLast)
                .replace(QLatin1String("%cut"), m_cut)
                .replace(QLatin1String("%tone"), m_tone)
                .replace(QLatin1String("%dir"), dir)
                .replace(QLatin1String("%medianame"), mediaName)
                .replace(QLatin1String("%media"), m_media.path());
        }

        QProcess *process = launch(dir, arguments);
        QVERIFY(process->waitForFinished(120000));
        // Reading empties the buffer, so the text is kept once for the checks that follow.
        const QByteArray errors = process->readAllStandardError();
        // Checked before the exit code, which has no meaning for a process that crashed.
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QVERIFY2(process->exitCode() == status, errors.constData());
        // Through pipes: nothing on the standard output, nothing but a failure on the error output.
        QCOMPARE(process->readAllStandardOutput(), QByteArray());
        // Notes arrive on this stream as well, so a successful run that should say nothing fails
        // here if it adds one.
        if (message.isEmpty())
            QCOMPARE(errors, QByteArray());
        else
            QVERIFY2(errors.contains(message.toUtf8()), errors.constData());

        QCOMPARE(hashOf(m_song), songHash);
        switch (expect) {
        case Made: {
            // What the window's session holds for the same source, fades and typed times.
            const CommandLine parsed = parseCommandLine(QStringList{"quavix"} + arguments);
            QVERIFY(parsed.ok());
            const RingtoneRequest &asked = parsed.ringtone;
            // A relative source is resolved against the home of the run, as the program did, and
            // not against the working directory of this test.
            const QString source = QDir(dir).absoluteFilePath(QFile::decodeName(asked.source));
            qint64 fadeIn = 0;
            qint64 fadeOut = 0;
            // This asks whether a fade was given, not whether it is above zero, so even a fade of
            // 0 sets aside the remembered ones. The one not given counts as 0.
            if (asked.fadeInTenths || asked.fadeOutTenths) {
                // Multiplying before dividing keeps the fraction in whole numbers: 1.5 s is 15
                // tenths, and 15 × Rate / 10 is one and a half times Rate.
                fadeIn = asked.fadeInTenths.value_or(0) * Rate / 10;
                fadeOut = asked.fadeOutTenths.value_or(0) * Rate / 10;
            } else if (!remembered.isEmpty()) {
                // Section 0 is the fade-in and section 1 the fade-out, here in milliseconds: 3000
                // × Rate / 1000 is three times Rate.
                fadeIn = remembered.section(u',', 0, 0).toLongLong() * Rate / 1000;
                fadeOut = remembered.section(u',', 1, 1).toLongLong() * Rate / 1000;
            }
            Session session;
            session.setFades(fadeIn, fadeOut);
            // The length is the decoded one. For the truncated file the header would give the
            // session an end that the sound does not reach.
            session.setSource(source, {}, decodedSeconds(source));
            // The last argument tells the session which time was typed last, so that it knows
            // which end to adjust when the segment breaks a rule.
            session.setSegmentSamples(asked.startMs * Rate / 1000, asked.endMs * Rate / 1000,
                                      asked.endGiven ? Session::Change::EndTyped
                                                     : Session::Change::StartTyped);
            const Segment segment = session.segment();
            verifyRingtone(output, double(segment.lengthSamples()) / Rate);
            // The comparison starts after the fade-in, because the samples inside it are scaled
            // down and match the source poorly.
            QVERIFY(startsAtSample(output, source, segment.startSample, segment.fadeInSamples));
            // The fades are there, or not, at either end (the level of the first and last 50 ms against
            // the source's there).
            const QVector<double> ring = leftChannel(decodeS16(output, 2, Rate));
            const QVector<double> full = leftChannel(decodeS16(source, 2, Rate));
            // One twentieth of Rate is 50 ms. A straight fade of 2 s would reach only 0.025 of
            // full level in that time, well below the 0.1 tested for.
            const qsizetype edge = Rate / 20;
            // Dividing by the level of the source at the same place cancels the loudness of the
            // noise itself: the ratio is near 1 without a fade and near 0 with one.
            const double atStart = rms(ring, 0, edge) / rms(full, segment.startSample, edge);
            const double atEnd = rms(ring, ring.size() - edge, edge) /
                                 rms(full, segment.startSample + ring.size() - edge, edge);
            // Comparing the two truths tests both directions: a fade that was asked for must be
            // heard, and one that was not must be absent.
            QVERIFY2((segment.fadeInSamples > 0) == (atStart < 0.1), qPrintable(QString::number(atStart)));
            QVERIFY2((segment.fadeOutSamples > 0) == (atEnd < 0.1), qPrintable(QString::number(atEnd)));
            // Hidden files are listed too, so a working copy left beside the ringtone would show.
            QCOMPARE(filesUnder(dir + QStringLiteral("/out")), QStringList{"ring.m4r"});
            break;
        }
        case Kept: {
            QFile old(output);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), OldRingtone);
            QCOMPARE(filesUnder(dir + QStringLiteral("/out")), QStringList{"ring.m4r"});
            break;
        }
        // The entries are listed directly because filesUnder does not report an empty folder, and
        // a folder left by a failed run counts as a leftover.
        case Nothing:
            // Neither a file nor a folder.
            QCOMPARE(QDir(dir + QStringLiteral("/out"))
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                     QStringList());
            break;
        }
        // No temporary file of the conversion outlives it.
        QCOMPARE(filesUnder(dir + QStringLiteral("/cache")), QStringList());
    }

    // Only a file is ever replaced: a named pipe at the output is refused, --replace or not, and stays;
    // a link to a file has the file it leads to replaced, and stays a link.
    void onlyAFileIsReplaced() {
        QTemporaryDir home;
        const QByteArray pipe = QFile::encodeName(home.filePath(QStringLiteral("pipe.m4r")));
        QVERIFY(::mkfifo(pipe.constData(), 0600) == 0);
        // Nobody reads from the pipe, so a program that opened it for writing could block. The
        // time limit on the wait would then fail the test.
        QProcess *process = launch(home.path(), {"--make-ringtone", m_song, "--start", "0", "--length", "2",
                                                 "--replace", "--output", QFile::decodeName(pipe)});
        QVERIFY(process->waitForFinished(120000));
        const QByteArray errors = process->readAllStandardError();
        QVERIFY2(process->exitCode() == BadArguments, errors.constData());
        QVERIFY2(errors.contains("is a named pipe; only a file is ever replaced"), errors.constData());
        // lstat looks at the name itself, so this proves that the pipe is still there and was not
        // exchanged for a file.
        struct stat st {};
        QVERIFY(::lstat(pipe.constData(), &st) == 0 && S_ISFIFO(st.st_mode));

        const QString target = home.filePath(QStringLiteral("real.m4r"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(OldRingtone);
        old.close();
        const QString link = home.filePath(QStringLiteral("link.m4r"));
        QVERIFY(QFile::link(target, link));
        process = launch(home.path(), {"--make-ringtone", m_song, "--start", "0", "--length", "2",
                                       "--replace", "--output", link});
        QVERIFY(process->waitForFinished(120000));
        QVERIFY2(process->exitCode() == Success, process->readAllStandardError().constData());
        // Renaming a finished file over the link would pass the check of the contents but turn the
        // link into a plain file.
        QVERIFY(QFileInfo(link).isSymLink());
        // Read by the name of the real file, which shows that the new ringtone went where the link
        // leads.
        verifyRingtone(target, 2);
    }

    // Names whose bytes are not valid UTF-8 keep them: the source opens, and the output and a folder
    // made for it are written under exactly those bytes, with nothing mangled beside them.
    void namesKeepTheirBytes() {
        QTemporaryDir home;
        // These names are handled as bytes and through system calls, since a QString cannot be
        // relied on to carry a byte such as 0xff unchanged.
        const QByteArray dir = QFile::encodeName(home.path());
        // A hard link gives the song a second name without a copy. It works only within one file
        // system, so the media folder and home have to share one.
        QVERIFY(::link(QFile::encodeName(m_song).constData(), (dir + "/so\xffng.mp3").constData()) == 0);
        // The arguments go through the shell, which passes bytes as they are.
        for (const char *output : {"ri\\377ng.m4r", "d\\351j\\340/ring.m4r"}) {
            // After -c, the first argument that follows the script becomes $0, here the program.
            // exec puts the program in the place of the shell, so the exit code read below is its
            // own. printf turns \377 into the single byte 0xff.
            const QString script =
                QStringLiteral(
                    "exec \"$0\" --make-ringtone \"$(printf 'so\\377ng.mp3')\" --start 0 --length 2 "
                    "--output \"$(printf '%1')\"")
                    .arg(QLatin1String(output));
            QProcess *process = launch(home.path(), {"-c", script, QStringLiteral(QUAVIX_PROGRAM)},
                                       QStringLiteral("/bin/sh"));
            QVERIFY(process->waitForFinished(120000));
            QVERIFY2(process->exitCode() == Success, process->readAllStandardError().constData());
        }
        // The octal escapes of the script appear here in hexadecimal: \377 is 0xff, \351 is 0xe9
        // and \340 is 0xe0. A C++ \x escape takes in every hex digit that follows it, so the
        // letter after one must not be between a and f.
        struct stat st {};
        QVERIFY(::stat((dir + "/ri\xffng.m4r").constData(), &st) == 0 && S_ISREG(st.st_mode));
        QVERIFY(::stat((dir + "/d\xe9j\xe0/ring.m4r").constData(), &st) == 0 && S_ISREG(st.st_mode));
        // A plain name for the checks, which read names as text.
        QVERIFY(::link((dir + "/ri\xffng.m4r").constData(), (dir + "/plain.m4r").constData()) == 0);
        verifyRingtone(home.filePath(QStringLiteral("plain.m4r")), 2);
        // Nothing beside them under a mangled name: the source, the two outputs' names and the folder.
        QList<QByteArray> names;
        // opendir gives the names as raw bytes. A listing through QDir would turn them into text
        // first and could hide the very damage looked for.
        DIR *listing = ::opendir(dir.constData());
        QVERIFY(listing);
        while (const dirent *entry = ::readdir(listing)) {
            // The name is copied because the next readdir may overwrite the entry.
            const QByteArray name(entry->d_name);
            // The cache folder belongs to the program and may be there. Any other folder it made
            // in home would show in the comparison.
            if (name != "." && name != ".." && name != "cache")
                names << name;
        }
        ::closedir(listing);
        // readdir has no fixed order, and the expected list is in byte order.
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (QList<QByteArray>{"d\xe9j\xe0", "plain.m4r", "ri\xffng.m4r", "so\xffng.mp3"}));
    }

    // An output whose name ends in a blank is another file than the source without it.
    void aBlankMakesAnotherName() {
        QTemporaryDir home;
        // The source ends in a blank, and the output is the same name without it. A program that
        // trimmed its arguments would fail to find the source or take the two for one file.
        const QString source = home.filePath(QStringLiteral("tone.m4r "));
        QVERIFY(QFile::copy(m_tone, source));
        const QString output = home.filePath(QStringLiteral("tone.m4r"));
        // No --replace is given, so the output also has to count as a name that is not yet taken.
        QProcess *process = launch(
            home.path(), {"--make-ringtone", source, "--start", "0", "--length", "2", "--output", output});
        QVERIFY(process->waitForFinished(120000));
        QVERIFY2(process->exitCode() == Success, process->readAllStandardError().constData());
        verifyRingtone(output, 2);
        QCOMPARE(hashOf(source), hashOf(m_tone));
    }

    // A copy that a killed run left in the output folder is removed when a run starts there, even
    // one that fails.
    void leftoverCopyIsRemoved() {
        QTemporaryDir home;
        // The name must fit the pattern by which the program knows its own copies. If that pattern
        // changes, this one has to change with it.
        const QString stale = home.filePath(QStringLiteral(".korvel-copy-0123abcd"));
        QFile copy(stale);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(QByteArray(4096, 'r'));
        copy.close();
        // 2:00 is past the end of the 50 s song, so the run ends with BadArguments. The old copy
        // must be gone even though no ringtone was made.
        QProcess *process = launch(home.path(), {"--make-ringtone", m_song, "--start", "2:00", "--length",
                                                 "2", "--output", home.filePath(QStringLiteral("ring.m4r"))});
        QVERIFY(process->waitForFinished(120000));
        QVERIFY2(process->exitCode() == BadArguments, process->readAllStandardError().constData());
        QVERIFY(!QFile::exists(stale));
    }

    // A read-only output folder: by its mode, or by a read-only mount when the test runs as root.
    void readOnlyFolder() {
        QTemporaryDir home;
        const QString folder = home.path() + QStringLiteral("/locked");
        QVERIFY(QDir().mkpath(folder));
        if (!privilegedfs::makeReadOnly(folder))
            QSKIP("cannot make a read-only folder here");
        QProcess *process = launch(home.path(), {"--make-ringtone", m_song, "--start", "0", "--length", "3",
                                                 "--output", folder + QStringLiteral("/ring.m4r")});
        QVERIFY(process->waitForFinished(120000));
        const QByteArray errors = process->readAllStandardError();
        // Undone before the checks, because a failed check leaves the function at once, and the
        // temporary home could then not be removed.
        privilegedfs::undoReadOnly(folder);
        QVERIFY2(process->exitCode() == OutputNotWritable, errors.constData());
        QVERIFY2(errors.contains("could not be written"), errors.constData());
        QCOMPARE(filesUnder(folder), QStringList());
        QCOMPARE(filesUnder(home.path() + QStringLiteral("/cache")), QStringList());
    }

    // Ctrl+C or SIGTERM while the conversion runs: it stops, and nothing it wrote stays, neither at
    // the output nor among the temporary files; an earlier file at the output is kept.
    void interrupted_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
    }
    // --replace is given, so the run gets past the existing file and into the conversion. The
    // earlier ringtone must still survive, which means it may be exchanged only once the new one
    // is complete.
    void interrupted() {
        QFETCH(int, signal);
        QTemporaryDir home;
        const QString output = home.path() + QStringLiteral("/ring.m4r");
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(OldRingtone);
        old.close();
        QProcess *process =
            launch(home.path(), {"--make-ringtone", media(QStringLiteral("long.flac")), "--start", "15",
                                 "--length", "40", "--output", output, "--replace"});
        // The conversion is under way once its part-file is in the private temporary folder.
        const QString cache = home.path() + QStringLiteral("/cache");
        // The end of the process also stops the wait, so a run that fails early is reported at
        // once and not after a minute. The macro keeps the event loop running, which is what
        // updates the process state.
        QTRY_VERIFY_WITH_TIMEOUT(filesUnder(cache).join(u' ').contains(QLatin1String(".korvel-part-")) ||
                                     process->state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(process->state() == QProcess::Running,
                 "the conversion ended before it could be interrupted");
        ::kill(pid_t(process->processId()), signal);
        QVERIFY(process->waitForFinished(60000));
        const QByteArray errors = process->readAllStandardError();
        // A process killed outright by a signal counts as a crash in QProcess. A normal exit shows
        // that the program caught the signal and ended by itself.
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        // The exit status tells the signals apart: SIGINT adds 2 and SIGTERM adds 15 to the base.
        QVERIFY2(process->exitCode() == InterruptedBase + signal, errors.constData());
        QVERIFY2(errors.contains("interrupted"), errors.constData());
        // The whole home is searched, so this covers the cache as well as the folder of the
        // output.
        QCOMPARE(filesUnder(home.path()), QStringList{"ring.m4r"});
        QFile kept(output);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), OldRingtone);
    }

    // Each target from the same cut: the file kind, the length held to the target's limit, the tags
    // an Android phone loops by; a length past the limit or a name of another kind is refused with
    // nothing written.
    void eachTarget_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("codec"); // made: what ffprobe reads; refused: the message
        QTest::addColumn<double>("seconds");
        // eachTarget puts --start 5 before the arguments of each row, so this one runs from 5 s to
        // 45 s of the 50 s song.
        QTest::newRow("iPhone ringtone by default")
            << QStringList{"--length", "40"} << "ring.m4r" << int(Success) << "aac" << 40.0;
        QTest::newRow("iPhone alert tone") << QStringList{"--length", "30", "--target", "iphone-alert"}
                                           << "alert.m4r" << int(Success) << "aac" << 30.0;
        // The end at 0:45 with the start at 5 gives 40 s. The blank in the name is there for the
        // title tag, which is checked below.
        QTest::newRow("Android ringtone") << QStringList{"--end", "0:45", "--target", "android"}
                                          << "Ring Me.ogg" << int(Success) << "vorbis" << 40.0;
        // 40 s is allowed for the default target, so this refusal shows that the limit depends on
        // the target.
        QTest::newRow("alert tone past its limit")
            << QStringList{"--length", "40", "--target", "iphone-alert"} << "alert.m4r" << int(BadArguments)
            << "at most 30 seconds" << 0.0;
        QTest::newRow("Android ringtone named .m4r")
            << QStringList{"--length", "10", "--target", "android"} << "ring.m4r" << int(BadArguments)
            << "must name a .ogg file" << 0.0;
    }
    void eachTarget() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QString, codec);
        QFETCH(double, seconds);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString output = home.path() + u'/' + name;
        QProcess *process =
            launch(home.path(),
                   QStringList{"--make-ringtone", m_song, "--start", "5", "--output", output} + arguments);
        QVERIFY(process->waitForFinished(120000));
        const QByteArray errors = process->readAllStandardError();
        QVERIFY2(process->exitCode() == status, errors.constData());
        // A refused row keeps its expected message in the codec column, so it is checked and
        // finished before anything is probed.
        if (status != Success) {
            QVERIFY2(errors.contains(codec.toUtf8()), errors.constData());
            QVERIFY(!QFile::exists(output));
            return;
        }
        const QJsonObject probed = probe(output);
        const QJsonObject stream = streamsOf(probed)[0].toObject();
        QCOMPARE(stream.value("codec_name").toString(), codec);
        QCOMPARE(stream.value("sample_rate").toString(), QStringLiteral("48000"));
        QCOMPARE(stream.value("channels").toInt(), 2);
        // 2 ms is 96 samples at 48 kHz. An AAC frame of 1024 samples lasts about 21 ms, so a
        // length rounded to whole frames would fail.
        QVERIFY2(std::abs(durationOf(probed) - seconds) < 0.002,
                 qPrintable(QString::number(durationOf(probed))));
        QVERIFY(startsAt(output, m_song, 5));
        if (codec == QLatin1String("vorbis")) {
            const QJsonObject tags = stream.value("tags").toObject();
            QCOMPARE(tags.value("ANDROID_LOOP").toString(), QStringLiteral("true"));
            // The title is the name of the output file without its extension.
            QCOMPARE(tags.value("TITLE").toString(), QStringLiteral("Ring Me"));
        }
    }

    // --loudness brings the decoded ringtone to the target with its true peak at most -1 dBTP; the
    // bounds are taken.
    void loudness_data() {
        QTest::addColumn<int>("lufs");
        QTest::newRow("-14") << -14;
        QTest::newRow("-10") << -10;
        QTest::newRow("-30, the quietest") << -30;
        // This is the only row above -10, so it alone gets the wider tolerance of 1.5 in the check
        // below; the others are held to 0.5.
        QTest::newRow("-6, the loudest") << -6;
    }
    void loudness() {
        QFETCH(int, lufs);
        QTemporaryDir home;
        const QString output = home.filePath(QStringLiteral("ring.m4r"));
        QProcess *run = launch(home.path(), {"--make-ringtone", m_song, "--start", "5", "--length", "10",
                                             "--loudness", QString::number(lufs), "--output", output});
        QVERIFY(run->waitForFinished(120000));
        QCOMPARE(run->exitCode(), 0);
        // The filter measures the decoded ringtone and ffmpeg prints the result on its error
        // output. The null format throws the sound away, so no file is written.
        const mediatools::ToolResult r =
            mediatools::runTool(QStringLiteral("ffmpeg"), {"-nostdin", "-nostats", "-i", output, "-af",
                                                           "ebur128=peak=true", "-f", "null", "-"});
        // The filter also logs running values with the same labels. Searching only from the last
        // "Summary:" keeps those from being taken for the final result.
        const QString summary = QString::fromUtf8(r.err.mid(r.err.lastIndexOf("Summary:")));
        const auto i = QRegularExpression(QStringLiteral(R"(I:\s+(-?[\d.]+) LUFS)")).match(summary);
        const auto p = QRegularExpression(QStringLiteral(R"(Peak:\s+(-?[\d.]+) dBFS)")).match(summary);
        QVERIFY2(i.hasMatch() && p.hasMatch(), qPrintable(summary));
        // -6 LUFS from noise needs the limiter hard: the target is met within a decibel and a half there.
        QVERIFY2(std::abs(i.captured(1).toDouble() - lufs) <= (lufs > -10 ? 1.5 : 0.5), qPrintable(summary));
        // The summary gives one decimal, so the 0.05 covers its rounding.
        QVERIFY2(p.captured(1).toDouble() <= -1.0 + 0.05, qPrintable(summary));
    }

    // The help and the version go to the standard output and end well, with no display either.
    void helpAndVersion() {
        QTemporaryDir home;
        QProcess *help = launch(home.path(), {"--help"});
        QVERIFY(help->waitForFinished(30000));
        QCOMPARE(help->exitCode(), 0);
        const QByteArray text = help->readAllStandardOutput();
        for (const char *part : {"--make-ringtone SOURCE", "--start TIME", "--length SECONDS", "--end TIME",
                                 "--output PATH", "--replace", "--language NAME", "Exit status",
                                 "--target TARGET", "iphone-alert", "android", "--loudness LUFS"})
            QVERIFY2(text.contains(part), part);
        QProcess *version = launch(home.path(), {"--version"});
        QVERIFY(version->waitForFinished(30000));
        QCOMPARE(version->exitCode(), 0);
        // The whole output is compared, so an extra line or a missing line end would fail.
        QCOMPARE(version->readAllStandardOutput(), QByteArray("Quavix " QUAVIX_VERSION "\n"));
    }

    // The language choice is the user's own: it is kept in the configuration folder and names a
    // shipped language; an unknown one is refused and changes nothing.
    void languageChoice() {
        QTemporaryDir home;
        const QString choice = home.path() + QStringLiteral("/config/korvel/language.ini");
        // No language of this name is shipped. Looking for zh_CN in the answer checks that the
        // refusal lists names that can be chosen.
        QProcess *unknown = launch(home.path(), {"--language", "tlh"});
        QVERIFY(unknown->waitForFinished(30000));
        QCOMPARE(unknown->exitCode(), int(BadArguments));
        QVERIFY(unknown->readAllStandardError().contains("zh_CN"));
        QVERIFY(!QFile::exists(choice));

        // The name is typed in small letters and must be stored as zh_CN, the spelling of the
        // shipped folder.
        QProcess *chinese = launch(home.path(), {"--language", "zh_cn"});
        QVERIFY(chinese->waitForFinished(30000));
        QCOMPARE(chinese->exitCode(), 0);
        QFile file(choice);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("name=zh_CN"));
        file.close();

        // The window reads the choice of the user it runs for.
        const QByteArray formerConfig = qgetenv("XDG_CONFIG_HOME");
        // From here on the test calls the language functions in its own process, so its own
        // environment has to point to the configuration that the program just wrote.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
        const QString chosen = quavix::chosenLangFile();
        QCOMPARE(chosen, QStringLiteral("lang/zh_CN/Quavix.txt"));
        // Reads one text through the chosen file, which shows that the path leads to real Chinese
        // texts and not only that it looks right.
        QCOMPARE(quavix::ReadLangText(chosen, QStringLiteral("Main"), QStringLiteral("Btn_add")),
                 QStringLiteral("添加文件"));
        // A choice that names no shipped language (any more) falls back to the usual texts.
        QVERIFY(quavix::writeIniText(choice, QStringLiteral("language"), QStringLiteral("name"),
                                     QStringLiteral("../../etc")));
        // "../../etc" would lead out of the lang folder if it were joined into the path as it
        // stands. It names no shipped language, so the default file is used.
        QCOMPARE(quavix::chosenLangFile(), quavix::LangFile);
        // A variable that was unset was read as empty and is put back as empty, which the XDG
        // rules treat like unset.
        qputenv("XDG_CONFIG_HOME", formerConfig);
    }
};

int main(int argc, char **argv) {
    // Called before the application object, the temporary folders and the child processes exist.
    // readOnlyFolder later uses the same helper to lock its folder.
    privilegedfs::enterPrivateMounts();
    // A core application is enough for QProcess and the event loop, so the test itself needs no
    // display either.
    QCoreApplication app(argc, argv);
    // Constructed after the application and destroyed before it, together with the media folder
    // and the processes it owns.
    TestMakeRingtone test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_make_ringtone.moc"
