// Adding a source through the real window: probe, extraction, waveform, default segment, and the
// messages for files that cannot be used.
#include "app/tmain.h"
#include "common/dialogs.h"
#include "common/picture_widget.h"
#include "export/export_job.h"
#include "media_tools.h"
#include "selection/selection_controls.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "source/mmwaveeditx.h"
#include "source/source_loader.h"
#include "test_home.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quavix;
using mediatools::ffmpeg;

namespace {

// A tone with a slow beat, so the waveform has a shape.
QStringList toneInput(int seconds, int rate) {
    return {"-f",  "lavfi",
            "-i",  QStringLiteral("sine=frequency=330:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
            "-af", "volume='0.3+0.3*sin(2*PI*t/3)':eval=frame"};
}

} // namespace

class TestAddFileFlow : public QObject {
    Q_OBJECT

  private:
    TestHome m_home;
    QTemporaryDir m_media;
    std::unique_ptr<Tmain> m_window;

    QString media(const QString &name) const { return m_media.filePath(name); }
    template <typename T = QWidget> T *child(const char *name) const {
        T *found = m_window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QLabel *label(const char *name) const { return child<QLabel>(name); }
    // Skinned buttons keep their own enabled flag.
    bool enabled(const char *name) const {
        QWidget *w = child(name);
        auto *button = qobject_cast<TRdVclImageButton *>(w);
        return button ? button->isEnabled() : w->isEnabled();
    }
    QString outputBox() const { return child<TRdVclEdit>("edt_outpath")->text(); }
    const SourceLoader &loader() const { return m_window->sourceLoader(); }
    const Segment &segment() const { return m_window->selection().segment(); }
    // Adds path through Add File, answering the dialog; returns the messages shown meanwhile.
    QList<dialogs::MessageRecord> add(const QString &path);
    void expectLoaded(const QString &path, int totalSec);

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void defaultSegment_data();
    void defaultSegment();
    void sourcesThatAreExtractedFirst_data();
    void sourcesThatAreExtractedFirst();
    void unusableFiles_data();
    void unusableFiles();
    void cancelledDialogChangesNothing();
    void controlsThatStartWorkAreOffDuringALoad();
    void closingDuringTheExtractionStopsIt();
};

void TestAddFileFlow::initTestCase() {
    QVERIFY(m_media.isValid());
    dialogs::setRecording(true);
}

void TestAddFileFlow::init() {
    dialogs::clearHooks();
    dialogs::setRecording(true);
    m_window = std::make_unique<Tmain>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestAddFileFlow::cleanup() {
    m_window.reset();
}

QList<dialogs::MessageRecord> TestAddFileFlow::add(const QString &path) {
    (void)dialogs::takeMessages();
    dialogs::queueFileAnswer(path);
    QTest::mouseClick(child("Btn_add"), Qt::LeftButton, {}, QPoint(20, 10));
    return dialogs::takeMessages();
}

void TestAddFileFlow::expectLoaded(const QString &path, int totalSec) {
    QCOMPARE(label("lbl_path")->text(), path);
    QCOMPARE(loader().SourceFile(), path);
    QCOMPARE(loader().TotalSec(), totalSec);
    QVERIFY(!child("Panel2")->isHidden());
    QVERIFY(child("Panel_Wait")->isHidden());
    QVERIFY(child<TKORVELMMWaveEditX>("MMWaveEditX")->hasSelection());
    for (const char *name :
         {"Btn_start", "Btn_beginslip", "Btn_endslip", "Btn_starttime_up", "Btn_starttime_down",
          "Btn_endtime_up", "Btn_endtime_down", "Btn_setoutpath", "Btn_add", "Btn_Avplay", "playbar"})
        QVERIFY2(enabled(name), name);
    QVERIFY(!QFile::exists(loader().TempWavFile()));
    QVERIFY(!loader().towaveTimer()->isActive());
    QVERIFY(outputBox().endsWith(QFileInfo(path).completeBaseName() + ".m4r"));
}

void TestAddFileFlow::defaultSegment_data() {
    QTest::addColumn<int>("totalSec");
    QTest::addColumn<int>("endSec");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QString>("totalText");
    QTest::addColumn<int>("maxSpan");
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<int>("endLeft");
    QTest::newRow("12 s") << 12 << 12 << "00:00:12"
                          << "00:00:12" << 1406 << 422 << 621;
    QTest::newRow("40 s") << 40 << 40 << "00:00:40"
                          << "00:00:40" << 422 << 422 << 621;
    QTest::newRow("41 s") << 41 << 40 << "00:00:40"
                          << "00:00:41" << 411 << 411 << 610;
    QTest::newRow("100 s") << 100 << 40 << "00:00:40"
                           << "00:01:40" << 168 << 168 << 367;
    QTest::newRow("1000 s") << 1000 << 40 << "00:00:40"
                            << "00:16:40" << 16 << 16 << 215;
}

void TestAddFileFlow::defaultSegment() {
    QFETCH(int, totalSec);
    QFETCH(int, endSec);
    QFETCH(QString, endText);
    QFETCH(QString, totalText);
    QFETCH(int, maxSpan);
    QFETCH(int, barWidth);
    QFETCH(int, endLeft);
    // Stereo WAVs are shown as they are, without an extraction.
    const QString path = media(QStringLiteral("tone %1 s.wav").arg(totalSec));
    if (!QFile::exists(path))
        QVERIFY(ffmpeg(toneInput(totalSec, 8000) + QStringList{"-ac", "2", "-c:a", "pcm_s16le", path}));

    QVERIFY(add(path).isEmpty());
    expectLoaded(path, totalSec);
    QCOMPARE(loader().MediaInfo().IsPlainWav, -1);
    QCOMPARE(loader().LoadState(), -1);
    QCOMPARE(segment().StartSec, 0);
    QCOMPARE(segment().EndSec, endSec);
    QCOMPARE(label("lbl_starttime")->text(), QString("00:00:00"));
    QCOMPARE(label("lbl_endtime")->text(), endText);
    QCOMPARE(label("lbl_totaltime")->text(), totalText);
    QCOMPARE(segment().MaxSpanPx, maxSpan);
    QCOMPARE(child("playbar")->geometry(), QRect(204, 327, barWidth, 8));
    QCOMPARE(child("Btn_beginslip")->x(), 199);
    QCOMPARE(child("Btn_endslip")->x(), endLeft);
    QCOMPARE(child<TKORVELMMWaveEditX>("MMWaveEditX")->selectionStart(), 0);
    QCOMPARE(child<TKORVELMMWaveEditX>("MMWaveEditX")->selectionEnd(), std::min(barWidth, 421));

    // QUAVIX_SCREENSHOT_DIR=... keeps a picture of each loaded window, to look at by eye.
    const QString shots = qEnvironmentVariable("QUAVIX_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        m_window->grab().save(shots + QStringLiteral("/loaded-%1s.png").arg(totalSec));
}

void TestAddFileFlow::sourcesThatAreExtractedFirst_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("encode");
    QTest::newRow("mono WAV") << "mono.wav" << QStringList{"-ac", "1", "-c:a", "pcm_s16le"};
    QTest::newRow("MP3") << "song.mp3" << QStringList{"-ac", "2", "-c:a", "libmp3lame", "-b:a", "96k"};
    QTest::newRow("stereo float WAV") << "float.WAV" << QStringList{"-ac", "2", "-c:a", "pcm_f32le"};
    QTest::newRow("name with quotes and letters") << "L'été \"live\".flac" << QStringList{"-ac", "2"};
}

void TestAddFileFlow::sourcesThatAreExtractedFirst() {
    QFETCH(QString, name);
    QFETCH(QStringList, encode);
    const QString path = media(name);
    QVERIFY(ffmpeg(toneInput(14, 44100) + encode + QStringList{path}));
    QVERIFY(add(path).isEmpty());
    expectLoaded(path, 14);
    QCOMPARE(loader().MediaInfo().IsPlainWav, 0);
    QCOMPARE(segment().EndSec, 14);
    QCOMPARE(loader().AnalyseHandle(), 0);
}

void TestAddFileFlow::unusableFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: made by ffmpeg from the arguments
    QTest::addColumn<QStringList>("make");
    QByteArray junk;
    for (int i = 0; i < 20000; ++i)
        junk.append(char((i * 2654435761u) >> 24));
    QTest::newRow("empty file") << "empty.mp3" << QByteArray("") << QStringList{};
    QTest::newRow("random bytes") << "random.mp3" << junk << QStringList{};
    QTest::newRow("video without sound")
        << "silent film.mp4" << QByteArray()
        << QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=3", "-c:v", "mpeg4"};
}

void TestAddFileFlow::unusableFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, make);

    // A good source first: a rejected file must leave it in place.
    const QString good = media("good.wav");
    if (!QFile::exists(good))
        QVERIFY(ffmpeg(toneInput(100, 8000) + QStringList{"-ac", "2", "-c:a", "pcm_s16le", good}));
    QVERIFY(add(good).isEmpty());
    expectLoaded(good, 100);
    const QRect bar = child("playbar")->geometry();
    const QString proposed = outputBox();

    const QString bad = media(name);
    if (make.isEmpty()) {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    } else {
        QVERIFY(ffmpeg(make + QStringList{bad}));
    }
    const QList<dialogs::MessageRecord> shown = add(bad);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Warning);
    QCOMPARE(shown[0].caption, QString("Quavix"));
    QVERIFY2(shown[0].text.startsWith(u'"' + bad + u'"' + " cannot be used"), qPrintable(shown[0].text));

    expectLoaded(good, 100);
    QCOMPARE(segment().EndSec, 40);
    QCOMPARE(child("playbar")->geometry(), bar);
    QCOMPARE(outputBox(), proposed);
    QCOMPARE(loader().LoadState(), 0);
}

void TestAddFileFlow::cancelledDialogChangesNothing() {
    QFile stale(loader().TempWavFile());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    const QString box = outputBox();
    QVERIFY(add(QString()).isEmpty());
    QVERIFY(label("lbl_path")->text().isEmpty());
    QCOMPARE(loader().TotalSec(), 0);
    QCOMPARE(outputBox(), box);
    QVERIFY(!enabled("Btn_start"));
    QVERIFY(child("Panel2")->isHidden());
}

void TestAddFileFlow::controlsThatStartWorkAreOffDuringALoad() {
    // A loaded source has every control on; while the next one loads, nothing that starts an export,
    // a preview or a change of the segment may be clicked, through the extraction, the waveform
    // load and the event processing at the end of the flow.
    const QString first = media("first.wav");
    QVERIFY(ffmpeg(toneInput(50, 8000) + QStringList{"-ac", "2", "-c:a", "pcm_s16le", first}));
    QVERIFY(add(first).isEmpty());
    expectLoaded(first, 50);

    const QString second = media("second.mp3");
    QVERIFY(ffmpeg(toneInput(30, 44100) + QStringList{"-ac", "2", "-c:a", "libmp3lame", second}));
    const QList<const char *> work = {
        "Btn_add",          "Btn_start",          "Btn_setoutpath", "Btn_beginslip",    "Btn_endslip",
        "Btn_starttime_up", "Btn_starttime_down", "Btn_endtime_up", "Btn_endtime_down", "Btn_Avplay",
        "playbar"};
    int samples = 0;
    QStringList enabledDuringLoad;
    QTimer sampler;
    sampler.setInterval(1);
    connect(&sampler, &QTimer::timeout, this, [&] {
        if (!loader().isLoading())
            return;
        ++samples;
        for (const char *name : work)
            if (enabled(name) && !enabledDuringLoad.contains(QLatin1String(name)))
                enabledDuringLoad << QLatin1String(name);
    });
    sampler.start();
    QVERIFY(add(second).isEmpty());
    sampler.stop();
    QVERIFY(samples > 0);
    QVERIFY2(enabledDuringLoad.isEmpty(), qPrintable(enabledDuringLoad.join(", ")));
    expectLoaded(second, 30);
}

void TestAddFileFlow::closingDuringTheExtractionStopsIt() {
    // An hour of sound takes seconds to extract; the window is closed a moment after it starts.
    const QString path = media("long.flac");
    QVERIFY(ffmpeg(toneInput(3600, 8000) + QStringList{"-ac", "1", path}));
    QElapsedTimer sinceClose;
    QTimer::singleShot(300, m_window.get(), [this, &sinceClose] {
        QVERIFY(loader().AnalyseHandle() != 0);
        sinceClose.start();
        m_window->close();
    });
    QVERIFY(add(path).isEmpty());
    QVERIFY(sinceClose.isValid());
    QVERIFY2(sinceClose.elapsed() < 2000, qPrintable(QString::number(sinceClose.elapsed())));
    QCOMPARE(loader().AnalyseHandle(), 0);
    QVERIFY(QDir(m_window->exportJob().TempDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(label("lbl_path")->text().isEmpty());
}

QTEST_MAIN(TestAddFileFlow)
#include "test_add_file_flow.moc"
