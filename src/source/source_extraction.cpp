// Extraction of a source's sound into the temporary WAV that the waveform view reads.
#include "source/source_loader.h"

#include "common/worker_wait.h"
#include "conversion/conversion_job.h"
#include "skin/rdvclprocessbar.h"
#include "source/live_peaks.h"
#include "source/mmwaveeditx.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace quavix {

namespace {

// The worker's body: one blocking conversion; its result is the worker's exit code.
int ToWaveThreadProc(ConversionJob &job) {
    return job.run() ? 1 : 0;
}

} // namespace

bool SourceLoader::ConvertToWav(const QString &Source, const QString &Dest) {
    // The progress timer is stopped on every way out.
    struct TimerStop {
        QTimer *timer;
        ~TimerStop() { timer->stop(); }
    } timerStop{m_towaveTimer};

    if (!QFileInfo::exists(Source) || Dest.isEmpty())
        return false;
    if (QFileInfo::exists(Dest) || QFileInfo(Dest).isSymLink()) {
        QFile::remove(Dest);
        if (QFileInfo::exists(Dest) || QFileInfo(Dest).isSymLink())
            return false;
    }

    m_extraction = std::make_unique<ConversionJob>();
    ConversionJob *job = m_extraction.get();
    // The waveform is shown as it is decoded.
    if (m_live)
        job->setSampleTap(&LivePeaks::tap, m_live.get());
    bool inputSet = false;
    ConversionJob::Failure &failure = m_extractionFailure;
    failure = ConversionJob::Failure::None;
    m_towaveTimer->start();
    // Setting the input opens the file and reads its headers and index (megabytes for a long video):
    // that is done on the worker too, so the window never waits for the disk.
    (void)runOnWorker(
        [job, &Source, &Dest, &inputSet, &failure] {
            if (!job->setInput(Source))
                return 0;
            inputSet = true;
            job->prepareWaveform(Dest);
            const int converted = ToWaveThreadProc(*job);
            if (converted == 0)
                failure = job->error();
            return converted;
        },
        UserInput::Passes);
    // What is left (closing the job, the full bar) can no longer be cancelled.
    setCancellable(false);

    m_towaveTimer->stop();
    m_extraction.reset();
    if (m_closing || m_cancelled)
        return true;
    if (!inputSet)
        return false;
    // All that was read is shown while the waveform is made from the WAV.
    if (m_live) {
        LivePeaks::Snapshot known = m_live->snapshot();
        m_w.MMWaveEditX->showReading(std::move(known.peaks), std::move(known.known));
    }
    // A short pause so the full bar is seen before the waveform replaces the wait panel.
    m_w.Waveprocessbar->setPosition(100);
    m_w.Waveprocessbar->repaint();
    QThread::msleep(700);
    // A conversion that failed left no file: the waveform view reports it when it loads.
    return true;
}

void SourceLoader::TowaveTimerTimer() {
    // A cancelled extraction's job is closed already and reports no progress.
    if (!m_extraction || m_extraction->closed() || m_cancelled)
        return;
    const int percent = m_extraction->progress();
    m_w.Waveprocessbar->setPosition(percent);
    if (m_live && m_live->changed()) {
        LivePeaks::Snapshot known = m_live->snapshot();
        m_w.MMWaveEditX->showReading(std::move(known.peaks), std::move(known.known));
    }
    Q_EMIT readProgressShown(percent);
}

} // namespace quavix
