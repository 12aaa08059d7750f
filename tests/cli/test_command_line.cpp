// The command line as parsed, apart from running anything: which arguments open the window, which
// make a command, and what a time or a segment may be.
#include "cli/command_line.h"
#include "cli/time_argument.h"

#include <QtTest>

using namespace quavix::cli;

class TestCommandLine : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The parser is the window's (its table is with the time texts'); the command line takes it as is.
    void timeArgument() {
        QCOMPARE(parseTimeArgument(QStringLiteral("1:23")).value_or(-1), 83);
        QVERIFY(!parseTimeArgument(QStringLiteral("1.5")).has_value());
    }
    void action_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("ok");
        QTest::newRow("nothing") << QStringList{} << int(Action::Window) << true;
        QTest::newRow("a file to add") << QStringList{"song.mp3"} << int(Action::Window) << true;
        QTest::newRow("Qt's own options stay with the window")
            << QStringList{"-platform", "offscreen", "--style=fusion", "song.mp3"} << int(Action::Window)
            << true;
        QTest::newRow("a ringtone option alone")
            << QStringList{"--start", "5"} << int(Action::Window) << false;
        QTest::newRow("help") << QStringList{"--help"} << int(Action::Help) << true;
        QTest::newRow("short help") << QStringList{"-h"} << int(Action::Help) << true;
        QTest::newRow("help wins over a command")
            << QStringList{"--make-ringtone", "a.mp3", "--help"} << int(Action::Help) << true;
        QTest::newRow("version") << QStringList{"--version"} << int(Action::Version) << true;
        QTest::newRow("language") << QStringList{"--language", "zh_CN"} << int(Action::ChooseLanguage)
                                  << true;
        QTest::newRow("language with a ringtone option")
            << QStringList{"--language", "zh_CN", "--start", "5"} << int(Action::ChooseLanguage) << false;
        QTest::newRow("language and a ringtone")
            << QStringList{"--language=zh_CN", "--make-ringtone", "a.mp3"} << int(Action::Window) << false;
        QTest::newRow("stray argument") << QStringList{"--version", "extra"} << int(Action::Window) << false;
    }
    void action() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(bool, ok);
        const CommandLine command = parseCommandLine(QStringList{"quavix"} + arguments);
        QCOMPARE(command.ok(), ok);
        if (ok)
            QCOMPARE(int(command.action), action);
    }

    // The segment as the window would hold it, and what a ringtone request refuses.
    void ringtone_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length"); // -1: refused
        QTest::addColumn<bool>("replace");
        const QStringList base{"--make-ringtone", "a.mp3", "--output", "a.m4r"};
        QTest::newRow("length") << base + QStringList{"--start", "1:05", "--length", "30"} << 65 << 30
                                << false;
        QTest::newRow("end") << base + QStringList{"--start=00:00:10", "--end=00:00:50", "--replace"} << 10
                             << 40 << true;
        QTest::newRow("a source that looks like an option")
            << QStringList{"--make-ringtone", "-odd.mp3", "--output", "a.m4r",
                           "--start",         "0",        "--length", "1"}
            << 0 << 1 << false;
        QTest::newRow("40 s") << base + QStringList{"--start", "0", "--length", "40"} << 0 << 40 << false;
        QTest::newRow("41 s") << base + QStringList{"--start", "0", "--length", "41"} << 0 << -1 << false;
        QTest::newRow("0 s") << base + QStringList{"--start", "0", "--length", "0"} << 0 << -1 << false;
        QTest::newRow("end 41 s on") << base + QStringList{"--start", "5", "--end", "46"} << 0 << -1 << false;
        QTest::newRow("end at start") << base + QStringList{"--start", "5", "--end", "5"} << 0 << -1 << false;
        QTest::newRow("both length and end")
            << base + QStringList{"--start", "0", "--length", "5", "--end", "5"} << 0 << -1 << false;
        QTest::newRow("neither length nor end") << base + QStringList{"--start", "0"} << 0 << -1 << false;
        QTest::newRow("no start") << base + QStringList{"--length", "5"} << 0 << -1 << false;
        QTest::newRow("no output") << QStringList{"--make-ringtone", "a.mp3", "--start", "0", "--length", "5"}
                                   << 0 << -1 << false;
        QTest::newRow("empty output")
            << QStringList{"--make-ringtone", "a.mp3", "--output=", "--start", "0", "--length", "5"} << 0
            << -1 << false;
        QTest::newRow("twice") << base + QStringList{"--start", "0", "--start", "1", "--length", "5"} << 0
                               << -1 << false;
        QTest::newRow("value missing at the end")
            << base + QStringList{"--length", "5", "--start"} << 0 << -1 << false;
        QTest::newRow("value on a switch")
            << base + QStringList{"--start", "0", "--length", "5", "--replace=yes"} << 0 << -1 << false;
        QTest::newRow("unknown option")
            << base + QStringList{"--start", "0", "--length", "5", "--fast"} << 0 << -1 << false;
        QTest::newRow("a fraction") << base + QStringList{"--start", "1.5", "--length", "5"} << 0 << -1
                                    << false;
    }
    void ringtone() {
        QFETCH(QStringList, arguments);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(bool, replace);
        const CommandLine command = parseCommandLine(QStringList{"quavix"} + arguments);
        QCOMPARE(command.ok(), length >= 0);
        if (length < 0)
            return;
        QCOMPARE(command.action, Action::MakeRingtone);
        QCOMPARE(command.ringtone.startSec, start);
        QCOMPARE(command.ringtone.lengthSec, length);
        QCOMPARE(command.ringtone.replace, replace);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
