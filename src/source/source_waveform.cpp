// Loading the waveform of the current source and showing the selection in it.
#include "source/source_loader.h"

#include "common/lang_text.h"
#include "common/shown_path.h"
#include "session/preview_port.h"
#include "skin/rdvclimagebutton.h"
#include "source/mmwaveeditx.h"
#include "source/scale_search.h"
#include "source/wave_peaks.h"
#include "widgets/dialogs.h"

#include <QLabel>

#include <algorithm>

namespace quavix {

namespace {

// Why the waveform could not be made: the disk only when writing the temporary WAV failed (a full disk
// that the room check could not foresee); else the source, which may be damaged or end early.
QString loadFailReason(bool writeFailed) {
    return writeFailed ? QStringLiteral("strLoadFailDisk") : QStringLiteral("strLoadFailReason");
}

} // namespace

bool SourceLoader::Refresh_Track() {
    m_preview.closeFile();
    const QString wave = m_addingInfo.IsPlainWav != 0 ? m_adding : m_tempWavFile;
    const bool shown = m_cachedPeaks ? m_w.MMWaveEditX->showPeaks(std::move(*m_cachedPeaks))
                                     : m_w.MMWaveEditX->LoadWaveFile(wave);
    if (!shown) {
        const QString info = QStringLiteral("information");
        dialogs::message(
            m_w.window, QMessageBox::Warning, langText(info, QStringLiteral("strError")),
            u'"' + shownPath(m_adding) + u'"' + langText(info, QStringLiteral("strLoadFail")) +
                QStringLiteral("\n\n") +
                langText(info, loadFailReason(m_extractionFailure == ConversionJob::Failure::WriteFailed)));
        m_w.Panel_Wait->hide();
        return false;
    }
    m_w.Image_cover->show();
    m_w.Panel2->show();
    AdjustWidth();
    // The view takes the wheel to zoom; clicks on it select nothing.
    m_w.MMWaveEditX->setEnabled(true);
    m_w.MMWaveEditX->update();
    // Play comes on with the waveform; during a load, once the load has ended.
    m_hold.setEnabledAfter(m_w.Btn_Avplay, true);
    // The source's length is that of the sound decoded into the waveform, not what its headers claim.
    m_session.setSource(m_adding, m_addingInfo, m_w.MMWaveEditX->peaks().durationSeconds());
    return true;
}

void SourceLoader::AdjustWidth() {
    // The view reports an overflow below its fit level, so the search always ends on the fit; its
    // guard only keeps a view that never did from hanging the window.
    (void)searchFitScale(*m_w.MMWaveEditX);
}

void SourceLoader::SetSelectedRect(int X1, int X2) {
    // The track's columns at the whole-file view; the segment's time when magnified.
    const Segment &segment = m_session.segment();
    m_w.MMWaveEditX->setSelectionSpan(X1, X2, double(segment.startSample) / Segment::Rate,
                                      double(segment.endSample) / Segment::Rate);
    m_w.MMWaveEditX->update();
}

} // namespace quavix
