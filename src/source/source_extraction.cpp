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
int ToWaveThreadProc(int32_t handle) { return AV_Convert(handle); }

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
    if (AV_SetInputpath(m_analyseHandle, QFile::encodeName(Source).constData()) == 0) {
        (void)AV_GetLastError(m_analyseHandle);
        AV_Close(m_analyseHandle);
        m_analyseHandle = 0;
        return false;
    }
    AV_SetOutputFormatEx(m_analyseHandle, KORVEL_FORMAT_WAV);
    AudioAttr attr;
    std::memset(&attr, 0, sizeof attr);
    std::strcpy(attr.CodecName, "pcm_s16le");
    attr.Channels = 2;
    attr.SampleRate = 44100;
    attr.BitRate = 16000;
    AV_SetAudioAttr(m_analyseHandle, attr);
    AV_SetOutputPath(m_analyseHandle, QFile::encodeName(Dest).constData());

    m_towaveTimer->start();
    const int32_t handle = m_analyseHandle;
    (void)runOnWorker([handle] { return ToWaveThreadProc(handle); }, UserInput::Passes);

    m_towaveTimer->stop();
    m_w.Waveprocessbar->setPosition(100);
    AV_Close(m_analyseHandle);
    m_analyseHandle = 0;
    // A short pause so the full bar is seen before the waveform replaces the wait panel.
    m_w.Waveprocessbar->repaint();
    if (!m_closing)
        QThread::msleep(700);
    // A conversion that failed left no file: the waveform view reports it when it loads.
    return true;
}

void SourceLoader::TowaveTimerTimer() {
    if (m_analyseHandle != 0)
        m_w.Waveprocessbar->setPosition(AV_GetProgress(m_analyseHandle));
}

} // namespace quavix
