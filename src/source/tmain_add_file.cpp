// Add File: choose a source, probe it, extract its sound when needed and show its waveform.
#include "app/tmain.h"

#include "app/dialogs.h"
#include "app/lang_text.h"
#include "app/paths.h"
#include "app/trimmed_text.h"
#include "app/time_text.h"
#include "selection/track_geometry.h"
#include "skin/rdvclimagebutton.h"
#include "skin/rdvclprocessbar.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>

namespace quavix {

namespace {

QString info(const char *key) { return langText(QStringLiteral("information"), QLatin1String(key)); }

} // namespace

void Tmain::Btn_addClick() {
    // One load at a time: there is one temporary WAV and one extraction handle.
    if (m_loading)
        return;

    const QString folder = lbl_path->text().isEmpty() ? GetMusicFolder() : lbl_path->text();
    const QString chosen =
        dialogs::openFile(this, info("strAddDlgTitle"), folder, info("strSupportedFiles"));

    if (!chosen.isEmpty()) {
        LoadState = -1;
        setLoadRunning(true);
        Waveprocessbar->setPosition(0);
        Panel_Wait->show();

        MediaInfoRecord probe;
        GetMediaInfo(chosen, probe);
        // A failed probe leaves the earlier source's values in place, so the selection arithmetic
        // never divides by a duration below one second.
        if (probe.DurationSec < 1 || probe.DurationSec > INT32_MAX) {
            Panel_Wait->hide();
            dialogs::message(this, QMessageBox::Warning, info("strInfo"),
                             u'"' + chosen + u'"' + info("strAddFail"));
            LoadState = 0;
            setLoadRunning(false);
            return;
        }
        const int previousTotal = TotalSec;
        const QString previousSource = SourceFile;
        const MediaInfoRecord previousInfo = MediaInfo;
        SourceFile = chosen;
        MediaInfo = probe;
        TotalSec = static_cast<int>(probe.DurationSec);

        bool extracted = true;
        if (MediaInfo.IsPlainWav == 0) {
            TowaveTimer->start();
            extracted = ConvertToWav(chosen, TempWavFile);
        }
        if (m_closing) {
            // The window was closed during the extraction: nothing more to show.
            if (!TempWavFile.isEmpty())
                QFile::remove(TempWavFile);
            setLoadRunning(false);
            return;
        }
        if (!extracted) {
            Panel_Wait->hide();
            dialogs::message(this, QMessageBox::Warning, info("strInfo"),
                             u'"' + SourceFile + u'"' + info("strAnalyseFail"));
            SourceFile = previousSource;
            MediaInfo = previousInfo;
            TotalSec = previousTotal;
            LoadState = 0;
            setLoadRunning(false);
            return;
        }

        Refresh_Track();
        if (LoadState != 0) {
            lbl_path->setText(chosen);
            lbl_totaltime->setText(SecToTimeText(TotalSec));
            Panel_Wait->hide();
            ProposeOutputName();
            MaxSpanPx = TrackGeometry::maxSpanPx(Pn_length->width(), TotalSec);
            QCoreApplication::processEvents();
        } else {
            // The waveform of the new file could not be shown: the earlier source stays loaded.
            SourceFile = previousSource;
            MediaInfo = previousInfo;
            TotalSec = previousTotal;
        }
        setLoadRunning(false);
    }

    if (!trimmedText(lbl_path->text()).isEmpty()) {
        setSourceControlsEnabled(true);
        if (!TempWavFile.isEmpty() && QFile::exists(TempWavFile))
            QFile::remove(TempWavFile);
    }
}

} // namespace quavix
