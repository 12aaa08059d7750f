// Loading the waveform of the current source and showing the selection in it.
#include "app/tmain.h"

#include "AVPlayer.h"
#include "app/dialogs.h"
#include "app/lang_text.h"
#include "app/time_text.h"
#include "app/picture_widget.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "source/mmwaveeditx.h"
#include "source/scale_search.h"

#include <QLabel>

#include <algorithm>

namespace quavix {

void Tmain::Refresh_Track() {
    if (PlayerHandle != 0) {
        VideoPlayer_CloseFile(PlayerHandle);
        PlayerHandle = 0;
    }
    const QString wave = MediaInfo.IsPlainWav != 0 ? SourceFile : TempWavFile;
    if (!MMWaveEditX->LoadWaveFile(wave)) {
        const QString info = QStringLiteral("information");
        dialogs::message(this, QMessageBox::Warning, langText(info, QStringLiteral("strError")),
                         u'"' + SourceFile + u'"' + langText(info, QStringLiteral("strLoadFail")) +
                             QStringLiteral("\n\n") + langText(info, QStringLiteral("strLoadFailReason")));
        LoadState = 0;
        Panel_Wait->hide();
        return;
    }
    Image_cover->show();
    Panel2->show();
    AdjustWidth();
    MMWaveEditX->setEnabled(false);
    MMWaveEditX->update();
    Btn_Avplay->setEnabled(true);
    lbl_starttime->setText(QStringLiteral("00:00:00"));
    StartSec = 0;
    if (TotalSec > MaxRingtoneSec) {
        EndSec = MaxRingtoneSec;
        lbl_endtime->setText(QStringLiteral("00:00:40"));
    } else {
        EndSec = TotalSec;
        lbl_endtime->setText(SecToTimeText(EndSec));
    }
    timechang(StartSec, EndSec);
}

void Tmain::AdjustWidth() {
    // The view reports an overflow below its fit level, so the search always ends on the fit; its
    // guard only keeps a view that never did from hanging the window.
    (void)searchFitScale(*MMWaveEditX);
}

void Tmain::SetSelectedRect(int X1, int X2) {
    X2 = std::min(X2, MMWaveEditX->width() - 1);
    MMWaveEditX->setSelection(X1, X2);
    MMWaveEditX->update();
}

} // namespace quavix
