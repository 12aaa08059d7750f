// Add File: choose a source, probe it, extract its sound when needed and show its waveform.
#include "source/source_loader.h"

#include "KorvelAVTool.h"
#include "common/dialogs.h"
#include "common/lang_text.h"
#include "common/paths.h"
#include "common/time_text.h"
#include "common/trimmed_text.h"
#include "preview/preview_port.h"
#include "selection/selection_port.h"
#include "skin/rdvclimagebutton.h"
#include "skin/rdvclprocessbar.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>

namespace quavix {

namespace {

QString info(const char *key) {
    return langText(QStringLiteral("information"), QLatin1String(key));
}

} // namespace

SourceLoader::SourceLoader(const SourceWidgets &widgets, SelectionPort &selection, PreviewPort &preview,
                           QObject *parent)
    : QObject(parent), m_w(widgets), m_selection(selection), m_preview(preview) {
    setObjectName(QStringLiteral("sourceLoader"));
    m_towaveTimer = new QTimer(this);
    m_towaveTimer->setObjectName(QStringLiteral("TowaveTimer"));
    m_towaveTimer->setInterval(1000);
}

void SourceLoader::Btn_addClick() {
    // One load at a time: there is one temporary WAV and one extraction handle.
    if (m_loading)
        return;

    const QString folder = m_w.lbl_path->text().isEmpty() ? GetMusicFolder() : m_w.lbl_path->text();
    const QString chosen =
        dialogs::openFile(m_w.window, info("strAddDlgTitle"), folder, info("strSupportedFiles"));

    if (!chosen.isEmpty()) {
        if (m_preview.isActive())
            m_preview.stop();
        m_loadState = -1;
        setLoadRunning(true);
        m_w.Waveprocessbar->setPosition(0);
        m_w.Panel_Wait->show();

        MediaInfoRecord probe;
        GetMediaInfo(chosen, probe);
        // A failed probe leaves the earlier source's values in place, so the selection arithmetic
        // never divides by a duration below one second.
        if (probe.DurationSec < 1 || probe.DurationSec > INT32_MAX) {
            m_w.Panel_Wait->hide();
            dialogs::message(m_w.window, QMessageBox::Warning, info("strInfo"),
                             u'"' + chosen + u'"' + info("strAddFail"));
            m_loadState = 0;
            setLoadRunning(false);
            return;
        }
        const int previousTotal = m_totalSec;
        const QString previousSource = m_sourceFile;
        const MediaInfoRecord previousInfo = m_mediaInfo;
        m_sourceFile = chosen;
        m_mediaInfo = probe;
        m_totalSec = static_cast<int>(probe.DurationSec);

        bool extracted = true;
        if (m_mediaInfo.IsPlainWav == 0) {
            m_towaveTimer->start();
            extracted = ConvertToWav(chosen, m_tempWavFile);
        }
        if (m_closing) {
            // The window was closed during the extraction: nothing more to show.
            if (!m_tempWavFile.isEmpty())
                QFile::remove(m_tempWavFile);
            setLoadRunning(false);
            return;
        }
        if (!extracted) {
            m_w.Panel_Wait->hide();
            dialogs::message(m_w.window, QMessageBox::Warning, info("strInfo"),
                             u'"' + m_sourceFile + u'"' + info("strAnalyseFail"));
            restoreSource(previousSource, previousInfo, previousTotal);
            m_loadState = 0;
            setLoadRunning(false);
            return;
        }

        if (Refresh_Track()) {
            m_w.lbl_path->setText(chosen);
            m_w.lbl_totaltime->setText(SecToTimeText(m_totalSec));
            m_w.Panel_Wait->hide();
            Q_EMIT sourceShown();
            m_selection.fitMaxSpan(m_totalSec);
            QCoreApplication::processEvents();
        } else {
            // The waveform of the new file could not be shown: the earlier source stays loaded.
            m_loadState = 0;
            restoreSource(previousSource, previousInfo, previousTotal);
        }
        setLoadRunning(false);
    }

    if (!trimmedText(m_w.lbl_path->text()).isEmpty()) {
        for (TRdVclImageButton *control : m_w.sourceControls)
            control->setEnabled(true);
        if (!m_tempWavFile.isEmpty() && QFile::exists(m_tempWavFile))
            QFile::remove(m_tempWavFile);
    }
}

void SourceLoader::stopForClose() {
    // The conversion ends at its next frame and removes what it had written, so the program quits
    // promptly and leaves nothing behind.
    m_closing = true;
    if (m_analyseHandle != 0)
        AV_Close(m_analyseHandle);
}

void SourceLoader::setLoadRunning(bool running) {
    // While a source loads, Add File and every control that starts other work are off: there is one
    // temporary WAV and one extraction, and an export or a preview must not start inside the load.
    m_loading = running;
    if (running)
        m_hold.hold(QList<QWidget *>{m_w.Btn_add, m_w.Btn_Avplay} + m_w.workControls);
    else
        m_hold.release();
}

void SourceLoader::restoreSource(const QString &file, const MediaInfoRecord &mediaInfo, int totalSec) {
    m_sourceFile = file;
    m_mediaInfo = mediaInfo;
    m_totalSec = totalSec;
}

} // namespace quavix
