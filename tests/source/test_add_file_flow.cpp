// Adding a source through the real window: probe, extraction, waveform, default segment, and the
// messages for files that cannot be used.
#include "app/dialogs.h"
#include "app/picture_widget.h"
#include "app/tmain.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "source/mmwaveeditx.h"
#include "media_tools.h"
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
    return {"-f", "lavfi", "-i",
            QStringLiteral("sine=frequency=330:sample_rate=%1:duration=%2").arg(rate).arg(seconds), "-af",
            "volume='0.3+0.3*sin(2*PI*t/3)':eval=frame"};
}

} // namespace

class TestAddFileFlow : public QObject {
    Q_OBJECT

private:
    TestHome m_home;
    QTemporaryDir m_media;
    std::unique_ptr<Tmain> m_window;

    QString media(const QString &name) const { return m_media.filePath(name); }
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

void TestAddFileFlow::cleanup() { m_window.reset(); }

QList<dialogs::MessageRecord> TestAddFileFlow::add(const QString &path) {
    (void)dialogs::takeMessages();
    dialogs::queueFileAnswer(path);
    QTest::mouseClick(m_window->Btn_add, Qt::LeftButton, {}, QPoint(20, 10));
    return dialogs::takeMessages();
}

void TestAddFileFlow::expectLoaded(const QString &path, int totalSec) {
    Tmain &w = *m_window;
    QCOMPARE(w.lbl_path->text(), path);
    QCOMPARE(w.SourceFile, path);
    QCOMPARE(w.TotalSec, totalSec);
    QVERIFY(!w.Panel2->isHidden());
    QVERIFY(w.Panel_Wait->isHidden());
    QVERIFY(w.MMWaveEditX->hasSelection());
    for (TRdVclImageButton *b : {w.Btn_start, w.Btn_beginslip, w.Btn_endslip, w.Btn_starttime_up,
                                 w.Btn_starttime_down, w.Btn_endtime_up, w.Btn_endtime_down, w.Btn_setoutpath,
                                 w.Btn_add})
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(w.Btn_Avplay->isEnabled());
    QVERIFY(!QFile::exists(w.TempWavFile));
    QVERIFY(!w.TowaveTimer->isActive());
    QVERIFY(w.edt_outpath->text().endsWith(QFileInfo(path).completeBaseName() + ".m4r"));
}

void TestAddFileFlow::defaultSegment_data() {
    QTest::addColumn<int>("totalSec");
    QTest::addColumn<int>("endSec");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QString>("totalText");
    QTest::addColumn<int>("maxSpan");
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<int>("endLeft");
    QTest::newRow("12 s") << 12 << 12 << "00:00:12" << "00:00:12" << 1406 << 422 << 621;
    QTest::newRow("40 s") << 40 << 40 << "00:00:40" << "00:00:40" << 422 << 422 << 621;
    QTest::newRow("41 s") << 41 << 40 << "00:00:40" << "00:00:41" << 411 << 411 << 610;
    QTest::newRow("100 s") << 100 << 40 << "00:00:40" << "00:01:40" << 168 << 168 << 367;
    QTest::newRow("1000 s") << 1000 << 40 << "00:00:40" << "00:16:40" << 16 << 16 << 215;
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
    Tmain &w = *m_window;
    QCOMPARE(w.MediaInfo.IsPlainWav, -1);
    QCOMPARE(w.LoadState, -1);
    QCOMPARE(w.StartSec, 0);
    QCOMPARE(w.EndSec, endSec);
    QCOMPARE(w.lbl_starttime->text(), QString("00:00:00"));
    QCOMPARE(w.lbl_endtime->text(), endText);
    QCOMPARE(w.lbl_totaltime->text(), totalText);
    QCOMPARE(w.MaxSpanPx, maxSpan);
    QCOMPARE(w.playbar->geometry(), QRect(204, 327, barWidth, 8));
    QCOMPARE(w.Btn_beginslip->x(), 199);
    QCOMPARE(w.Btn_endslip->x(), endLeft);
    QCOMPARE(w.MMWaveEditX->selectionStart(), 0);
    QCOMPARE(w.MMWaveEditX->selectionEnd(), std::min(barWidth, 421));

    // QUAVIX_SCREENSHOT_DIR=... keeps a picture of each loaded window, to look at by eye.
    const QString shots = qEnvironmentVariable("QUAVIX_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/loaded-%1s.png").arg(totalSec));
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
    QCOMPARE(m_window->MediaInfo.IsPlainWav, 0);
    QCOMPARE(m_window->EndSec, 14);
    QCOMPARE(m_window->AnalyseHandle, 0);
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
    const QRect bar = m_window->playbar->geometry();
    const QString proposed = m_window->edt_outpath->text();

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
    QCOMPARE(m_window->EndSec, 40);
    QCOMPARE(m_window->playbar->geometry(), bar);
    QCOMPARE(m_window->edt_outpath->text(), proposed);
    QCOMPARE(m_window->LoadState, 0);
}

void TestAddFileFlow::cancelledDialogChangesNothing() {
    QFile stale(m_window->TempWavFile);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    const QString box = m_window->edt_outpath->text();
    QVERIFY(add(QString()).isEmpty());
    QVERIFY(m_window->lbl_path->text().isEmpty());
    QCOMPARE(m_window->TotalSec, 0);
    QCOMPARE(m_window->edt_outpath->text(), box);
    QVERIFY(!m_window->Btn_start->isEnabled());
    QVERIFY(m_window->Panel2->isHidden());
}

void TestAddFileFlow::closingDuringTheExtractionStopsIt() {
    // An hour of sound takes seconds to extract; the window is closed a moment after it starts.
    const QString path = media("long.flac");
    QVERIFY(ffmpeg(toneInput(3600, 8000) + QStringList{"-ac", "1", path}));
    QElapsedTimer sinceClose;
    QTimer::singleShot(300, m_window.get(), [this, &sinceClose] {
        QVERIFY(m_window->AnalyseHandle != 0);
        sinceClose.start();
        m_window->close();
    });
    QVERIFY(add(path).isEmpty());
    QVERIFY(sinceClose.isValid());
    QVERIFY2(sinceClose.elapsed() < 2000, qPrintable(QString::number(sinceClose.elapsed())));
    QCOMPARE(m_window->AnalyseHandle, 0);
    QVERIFY(QDir(m_window->TempDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(m_window->lbl_path->text().isEmpty());
}

QTEST_MAIN(TestAddFileFlow)
#include "test_add_file_flow.moc"
