// The built program run as a script runs it: no display, output through pipes. Each row checks
// the exit status, the message, and what is on disk afterwards: the ringtone, or nothing new, an
// untouched source, an untouched earlier file, and no temporary file left behind.
#include "../common/ringtone_checks.h"
#include "../export/privileged_fs.h"
#include "cli/exit_status.h"
#include "common/ini_file.h"
#include "common/lang_text.h"
#include "common/language_choice.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace quavix::cli;
using namespace ringtonechecks;

namespace {

const QByteArray OldRingtone = "an earlier ringtone, not to be lost";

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
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestMakeRingtone : public QObject {
    Q_OBJECT

  public:
    enum Expect { Made, Nothing, Kept };
    Q_ENUM(Expect)

  private:
    QTemporaryDir m_media{QDir::currentPath() + QStringLiteral("/media-XXXXXX")};
    QString m_song;

    QString media(const QString &name) const { return m_media.filePath(name); }

    // The program with no display at all and its own home.
    QProcess *launch(const QString &home, const QStringList &arguments) {
        auto *process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(home);
        process->start(QStringLiteral(QUAVIX_PROGRAM), arguments);
        return process;
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_media.isValid());
        m_song = media(QStringLiteral("song.mp3"));
        QVERIFY(
            mediatools::ffmpeg(mediatools::noiseInput(50) + QStringList{"-ac", "2", "-ar", "44100", m_song}));
        // A file whose name promises music but holds none.
        QFile text(media(QStringLiteral("notes.mp3")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("these are not the sounds you are looking for\n");
        text.close();
        QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "testsrc=d=2:s=160x120:r=10", "-an", "-c:v", "mpeg4",
                                    media(QStringLiteral("silent-film.mp4"))}));
        // A long source: converting 40 s of it takes long enough to interrupt.
        QVERIFY(mediatools::ffmpeg(
            mediatools::noiseInput(60) +
            QStringList{"-ac", "2", "-ar", "192000", "-c:a", "flac", media(QStringLiteral("long.flac"))}));
    }

    void makeRingtone_data() {
        QTest::addColumn<QStringList>("arguments"); // %song, %dir, %media replaced
        QTest::addColumn<bool>("outputThere");      // an earlier file at the output
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // in the error output; empty: nothing there
        QTest::addColumn<Expect>("expect");
        QTest::addColumn<int>("seconds"); // the ringtone's length, when made
        QTest::addColumn<int>("start");   // where in the song it starts

        const QStringList out{"--output", "%dir/out/ring.m4r"};
        auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
        row("length") << QStringList{"--make-ringtone", "%song", "--start", "5", "--length", "10"} + out
                      << false << int(Success) << QString() << Made << 10 << 5;
        row("end as the window shows it")
            << QStringList{"--make-ringtone", "%song", "--start", "00:00:05", "--end", "0:45"} + out << false
            << int(Success) << QString() << Made << 40 << 5;
        row("a cut past the end ends with the source")
            << QStringList{"--make-ringtone", "%song", "--start", "45", "--length", "10"} + out << false
            << int(Success) << QString() << Made << 5 << 45;
        row("relative paths") << QStringList{"--make-ringtone", "%media/song.mp3",
                                             "--start",         "0",
                                             "--length",        "3",
                                             "--output",        "out/ring.m4r"}
                              << false << int(Success) << QString() << Made << 3 << 0;
        row("an earlier file, --replace")
            << QStringList{"--make-ringtone", "%song", "--start", "1", "--length", "2", "--replace"} + out
            << true << int(Success) << QString() << Made << 2 << 1;
        row("an earlier file, no --replace")
            << QStringList{"--make-ringtone", "%song", "--start", "1", "--length", "2"} + out << true
            << int(OutputExists) << "already exists; add --replace" << Kept << 0 << 0;

        row("the source as the output, even with --replace")
            << QStringList{"--make-ringtone", "%song",    "--start", "0", "--length", "5",
                           "--replace",       "--output", "%song"}
            << false << int(BadArguments) << "is the source" << Nothing << 0 << 0;
        row("the source by another spelling")
            << QStringList{"--make-ringtone",
                           "%song",
                           "--start",
                           "0",
                           "--length",
                           "5",
                           "--replace",
                           "--output",
                           "%media/./../%medianame//song.mp3"}
            << false << int(BadArguments) << "is the source" << Nothing << 0 << 0;
        row("a folder as the output")
            << QStringList{"--make-ringtone", "%song", "--start", "0", "--length", "5", "--output", "%dir/"}
            << false << int(BadArguments) << "is a folder" << Nothing << 0 << 0;
        row("unknown option") << QStringList{"--make-ringtone", "%song", "--start",   "0",
                                             "--length",        "5",     "--fade-in", "2"} +
                                     out
                              << false << int(BadArguments) << "unknown option --fade-in" << Nothing << 0
                              << 0;
        row("longer than a ringtone")
            << QStringList{"--make-ringtone", "%song", "--start", "0", "--length", "41"} + out << false
            << int(BadArguments) << "at most 40 seconds" << Nothing << 0 << 0;
        row("end before start") << QStringList{"--make-ringtone", "%song", "--start", "10", "--end", "0:05"} +
                                       out
                                << false << int(BadArguments) << "--end must come after --start" << Nothing
                                << 0 << 0;
        row("malformed time") << QStringList{"--make-ringtone", "%song", "--start", "1:75", "--length", "5"} +
                                     out
                              << false << int(BadArguments) << "takes a time in whole seconds" << Nothing << 0
                              << 0;
        row("no output") << QStringList{"--make-ringtone", "%song", "--start", "0", "--length", "5"} << false
                         << int(BadArguments) << "needs --output" << Nothing << 0 << 0;

        row("missing source")
            << QStringList{"--make-ringtone", "%media/gone.mp3", "--start", "0", "--length", "5"} + out
            << false << int(UnreadableSource) << "no such file" << Nothing << 0 << 0;
        row("not a media file")
            << QStringList{"--make-ringtone", "%media/notes.mp3", "--start", "0", "--length", "5"} + out
            << false << int(UnreadableSource) << "cannot be read as a music or video file" << Nothing << 0
            << 0;
        row("a film without sound")
            << QStringList{"--make-ringtone", "%media/silent-film.mp4", "--start", "0", "--length", "1"} + out
            << false << int(NoSound) << "has no sound" << Nothing << 0 << 0;
        row("a start past the end") << QStringList{"--make-ringtone", "%song", "--start", "1:00",
                                                   "--length",        "10"} +
                                           out
                                    << false << int(NoSound) << "is only 00:00:50 long" << Nothing << 0 << 0;
        row("a folder that cannot be made")
            << QStringList{"--make-ringtone", "%song", "--start",  "0",
                           "--length",        "5",     "--output", "%dir/a-file/ring.m4r"}
            << false << int(OutputNotWritable) << "could not be created" << Nothing << 0 << 0;
    }
    void makeRingtone() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, outputThere);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(Expect, expect);
        QFETCH(int, seconds);
        QFETCH(int, start);

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString dir = home.path();
        const QString output = dir + QStringLiteral("/out/ring.m4r");
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/out")));
        QFile blocker(dir + QStringLiteral("/a-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        if (outputThere) {
            QFile old(output);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(OldRingtone);
        }
        const QByteArray songHash = hashOf(m_song);
        const QString mediaName = QFileInfo(m_media.path()).fileName();
        for (QString &argument : arguments) {
            argument.replace(QLatin1String("%song"), m_song)
                .replace(QLatin1String("%dir"), dir)
                .replace(QLatin1String("%medianame"), mediaName)
                .replace(QLatin1String("%media"), m_media.path());
        }

        QProcess *process = launch(dir, arguments);
        QVERIFY(process->waitForFinished(120000));
        const QByteArray errors = process->readAllStandardError();
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QVERIFY2(process->exitCode() == status, errors.constData());
        // Through pipes: nothing on the standard output, nothing but a failure on the error output.
        QCOMPARE(process->readAllStandardOutput(), QByteArray());
        if (message.isEmpty())
            QCOMPARE(errors, QByteArray());
        else
            QVERIFY2(errors.contains(message.toUtf8()), errors.constData());

        QCOMPARE(hashOf(m_song), songHash);
        switch (expect) {
        case Made:
            verifyRingtone(output, seconds);
            QVERIFY(startsAt(output, m_song, start));
            QCOMPARE(filesUnder(dir + QStringLiteral("/out")), QStringList{"ring.m4r"});
            break;
        case Kept: {
            QFile old(output);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), OldRingtone);
            QCOMPARE(filesUnder(dir + QStringLiteral("/out")), QStringList{"ring.m4r"});
            break;
        }
        case Nothing:
            QCOMPARE(filesUnder(dir + QStringLiteral("/out")), QStringList());
            break;
        }
        // No temporary file of the conversion outlives it.
        QCOMPARE(filesUnder(dir + QStringLiteral("/cache")), QStringList());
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
        QTRY_VERIFY_WITH_TIMEOUT(filesUnder(cache).join(u' ').contains(QLatin1String(".korvel-part-")) ||
                                     process->state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(process->state() == QProcess::Running,
                 "the conversion ended before it could be interrupted");
        ::kill(pid_t(process->processId()), signal);
        QVERIFY(process->waitForFinished(60000));
        const QByteArray errors = process->readAllStandardError();
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QVERIFY2(process->exitCode() == InterruptedBase + signal, errors.constData());
        QVERIFY2(errors.contains("interrupted"), errors.constData());
        QCOMPARE(filesUnder(home.path()), QStringList{"ring.m4r"});
        QFile kept(output);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), OldRingtone);
    }

    // The help and the version go to the standard output and end well, with no display either.
    void helpAndVersion() {
        QTemporaryDir home;
        QProcess *help = launch(home.path(), {"--help"});
        QVERIFY(help->waitForFinished(30000));
        QCOMPARE(help->exitCode(), 0);
        const QByteArray text = help->readAllStandardOutput();
        for (const char *part : {"--make-ringtone SOURCE", "--start TIME", "--length SECONDS", "--end TIME",
                                 "--output PATH", "--replace", "--language NAME", "Exit status"})
            QVERIFY2(text.contains(part), part);
        QProcess *version = launch(home.path(), {"--version"});
        QVERIFY(version->waitForFinished(30000));
        QCOMPARE(version->exitCode(), 0);
        QCOMPARE(version->readAllStandardOutput(), QByteArray("Quavix " QUAVIX_VERSION "\n"));
    }

    // The language choice is the user's own: it is kept in the configuration folder and names a
    // shipped language; an unknown one is refused and changes nothing.
    void languageChoice() {
        QTemporaryDir home;
        const QString choice = home.path() + QStringLiteral("/config/korvel/language.ini");
        QProcess *unknown = launch(home.path(), {"--language", "tlh"});
        QVERIFY(unknown->waitForFinished(30000));
        QCOMPARE(unknown->exitCode(), int(BadArguments));
        QVERIFY(unknown->readAllStandardError().contains("zh_CN"));
        QVERIFY(!QFile::exists(choice));

        QProcess *chinese = launch(home.path(), {"--language", "zh_cn"});
        QVERIFY(chinese->waitForFinished(30000));
        QCOMPARE(chinese->exitCode(), 0);
        QFile file(choice);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("name=zh_CN"));
        file.close();

        // The window reads the choice of the user it runs for.
        const QByteArray formerConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
        const QString chosen = quavix::chosenLangFile();
        QCOMPARE(chosen, QStringLiteral("lang/zh_CN/Quavix.txt"));
        QCOMPARE(quavix::ReadLangText(chosen, QStringLiteral("Main"), QStringLiteral("Btn_add")),
                 QStringLiteral("添加文件"));
        // A choice that names no shipped language (any more) falls back to the usual texts.
        QVERIFY(quavix::writeIniText(choice, QStringLiteral("language"), QStringLiteral("name"),
                                     QStringLiteral("../../etc")));
        QCOMPARE(quavix::chosenLangFile(), quavix::LangFile);
        qputenv("XDG_CONFIG_HOME", formerConfig);
    }
};

int main(int argc, char **argv) {
    privilegedfs::enterPrivateMounts();
    QCoreApplication app(argc, argv);
    TestMakeRingtone test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_make_ringtone.moc"
