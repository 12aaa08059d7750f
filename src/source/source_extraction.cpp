// Extraction of a source's sound into the temporary WAV that the waveform view reads.
#include "source/source_loader.h"

#include "KorvelAVTool.h"
#include "common/worker_wait.h"
#include "skin/rdvclprocessbar.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace quavix {

namespace {

// The worker's body: one blocking conversion; its result is the worker's exit code.
int ToWaveThreadProc(int32_t handle) {
    return AV_Convert(handle);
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

    m_analyseHandle = AV_Open();
    const int32_t handle = m_analyseHandle;
    const QByteArray source = QFile::encodeName(Source);
    const QByteArray dest = QFile::encodeName(Dest);
    bool inputSet = false;
    int &extractError = m_extractError;
    extractError = 0;
    m_towaveTimer->start();
    // Setting the input opens the file and reads its headers and index (megabytes for a long video):
    // that is done on the worker too, so the window never waits for the disk.
    (void)runOnWorker(
        [handle, &source, &dest, &inputSet, &extractError] {
            if (AV_SetInputpath(handle, source.constData()) == 0) {
                (void)AV_GetLastError(handle);
                return 0;
            }
            inputSet = true;
            AV_SetOutputFormatEx(handle, KORVEL_FORMAT_WAV);
            AudioAttr attr;
            std::memset(&attr, 0, sizeof attr);
            std::strcpy(attr.CodecName, "pcm_s16le");
            attr.Channels = 2;
            attr.SampleRate = 44100;
            attr.BitRate = 16000;
            AV_SetAudioAttr(handle, attr);
            AV_SetOutputPath(handle, dest.constData());
            const int converted = ToWaveThreadProc(handle);
            if (converted == 0)
                extractError = AV_GetLastError(handle);
            return converted;
        },
        UserInput::Passes);
    // What is left (closing the handle, the full bar) can no longer be cancelled.
    setCancellable(false);

    m_towaveTimer->stop();
    AV_Close(m_analyseHandle);
    m_analyseHandle = 0;
    if (m_closing || m_cancelled)
        return true;
    if (!inputSet)
        return false;
    // A short pause so the full bar is seen before the waveform replaces the wait panel.
    m_w.Waveprocessbar->setPosition(100);
    m_w.Waveprocessbar->repaint();
    QThread::msleep(700);
    // A conversion that failed left no file: the waveform view reports it when it loads.
    return true;
}

void SourceLoader::TowaveTimerTimer() {
    // A cancelled extraction's handle is closed already and reports no progress.
    if (m_analyseHandle != 0 && !m_cancelled)
        m_w.Waveprocessbar->setPosition(AV_GetProgress(m_analyseHandle));
}

} // namespace quavix
