// Loading the waveform of the current source and showing the selection in it.
#include "source/source_loader.h"

#include "KorvelAVTool.h"
#include "common/dialogs.h"
#include "common/lang_text.h"
#include "preview/preview_port.h"
#include "selection/selection_port.h"
#include "skin/rdvclimagebutton.h"
#include "source/mmwaveeditx.h"
#include "source/scale_search.h"

#include <QLabel>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quavix {

namespace {

// Whole seconds, truncated, at least one: a shorter source is refused before its waveform is loaded.
int wholeSeconds(double seconds) {
    return static_cast<int>(std::clamp(std::trunc(seconds), 1.0, double(std::numeric_limits<int>::max())));
}

// Why the waveform could not be made: the disk only when writing the temporary WAV failed (a full disk
// that the room check could not foresee); else the source, which may be damaged or end early.
QString loadFailReason(int extractError) {
    return extractError == KORVEL_ERROR_WRITE ? QStringLiteral("strLoadFailDisk")
                                              : QStringLiteral("strLoadFailReason");
}

} // namespace

bool SourceLoader::Refresh_Track() {
    m_preview.closeFile();
    const QString wave = m_mediaInfo.IsPlainWav != 0 ? m_sourceFile : m_tempWavFile;
    if (!m_w.MMWaveEditX->LoadWaveFile(wave)) {
        const QString info = QStringLiteral("information");
        dialogs::message(m_w.window, QMessageBox::Warning, langText(info, QStringLiteral("strError")),
                         u'"' + m_sourceFile + u'"' + langText(info, QStringLiteral("strLoadFail")) +
                             QStringLiteral("\n\n") + langText(info, loadFailReason(m_extractError)));
        m_w.Panel_Wait->hide();
        return false;
    }
    // The source's length is that of the sound decoded into the waveform, not what its headers claim.
    m_totalSec = wholeSeconds(m_w.MMWaveEditX->peaks().durationSeconds());
    m_w.Image_cover->show();
    m_w.Panel2->show();
    AdjustWidth();
    m_w.MMWaveEditX->setEnabled(false);
    m_w.MMWaveEditX->update();
    // Play comes on with the waveform; during a load, once the load has ended.
    m_hold.setEnabledAfter(m_w.Btn_Avplay, true);
    m_selection.showDefaultSegment(m_totalSec);
    return true;
}

void SourceLoader::AdjustWidth() {
    // The view reports an overflow below its fit level, so the search always ends on the fit; its
    // guard only keeps a view that never did from hanging the window.
    (void)searchFitScale(*m_w.MMWaveEditX);
}

void SourceLoader::SetSelectedRect(int X1, int X2) {
    X2 = std::min(X2, m_w.MMWaveEditX->width() - 1);
    m_w.MMWaveEditX->setSelection(X1, X2);
    m_w.MMWaveEditX->update();
}

} // namespace quavix
