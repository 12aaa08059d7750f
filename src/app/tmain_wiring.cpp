// The controllers of the main window, each handed the widgets it acts on, and every connection
// between a control (or a timer) and its handler.
#include "app/tmain.h"

#include "common/picture_widget.h"
#include "export/export_job.h"
#include "export/output_choice.h"
#include "preview/preview_player.h"
#include "selection/selection_controls.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "skin/rdvclprocessbar.h"
#include "source/mmwaveeditx.h"
#include "source/source_loader.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace quavix {

void Tmain::buildControllers() {
    PreviewWidgets preview;
    preview.Btn_Avplay = Btn_Avplay;
    preview.Btn_AvPause = Btn_AvPause;
    preview.Btn_Avstop = Btn_Avstop;
    preview.Btn_Avbackward = Btn_Avbackward;
    preview.Btn_AvForward = Btn_AvForward;
    preview.lbl_playtime = lbl_playtime;
    preview.Image_slip = Image_slip;
    preview.pn_slip = pn_slip;
    preview.Pn_view = Pn_view;
    preview.playbar = playbar;
    preview.Pn_length = Pn_length;
    preview.MMWaveEditX = MMWaveEditX;
    m_preview = std::make_unique<PreviewPlayer>(preview, this);

    SelectionWidgets selection;
    selection.Pn_length = Pn_length;
    selection.playbar = playbar;
    selection.Btn_beginslip = Btn_beginslip;
    selection.Btn_endslip = Btn_endslip;
    selection.lbl_starttime = lbl_starttime;
    selection.lbl_endtime = lbl_endtime;
    selection.Btn_starttime_up = Btn_starttime_up;
    selection.Btn_starttime_down = Btn_starttime_down;
    selection.Btn_endtime_up = Btn_endtime_up;
    selection.Btn_endtime_down = Btn_endtime_down;
    m_selection = std::make_unique<SelectionControls>(selection, *m_preview, this);
    m_preview->attachSelection(m_selection.get());

    SourceWidgets source;
    source.window = this;
    source.Btn_add = Btn_add;
    source.lbl_path = lbl_path;
    source.lbl_totaltime = lbl_totaltime;
    source.Panel_Wait = Panel_Wait;
    source.Waveprocessbar = Waveprocessbar;
    source.Image_cover = Image_cover;
    source.Panel2 = Panel2;
    source.MMWaveEditX = MMWaveEditX;
    source.Btn_Avplay = Btn_Avplay;
    source.sourceControls = {Btn_start,          Btn_beginslip,  Btn_endslip,      Btn_starttime_up,
                             Btn_starttime_down, Btn_endtime_up, Btn_endtime_down, Btn_setoutpath};
    source.workControls = {Btn_start,        Btn_beginslip,      Btn_endslip,
                           Btn_starttime_up, Btn_starttime_down, Btn_endtime_up,
                           Btn_endtime_down, Btn_setoutpath,     playbar};
    m_source = std::make_unique<SourceLoader>(source, *m_selection, *m_preview, this);

    OutputWidgets output;
    output.window = this;
    output.edt_outpath = edt_outpath;
    output.lbl_path = lbl_path;
    output.Btn_setoutpath = Btn_setoutpath;
    output.Btn_broweroutpath = Btn_broweroutpath;
    m_output = std::make_unique<OutputChoice>(output, this);

    ExportWidgets exportWidgets;
    exportWidgets.window = this;
    m_export = std::make_unique<ExportJob>(exportWidgets, *m_preview, this);
}

void Tmain::wireControls() {
    // Window chrome.
    Image_main->installEventFilter(this);
    connect(Image_main, &PictureWidget::mousePressed, this, &Tmain::Image_mainMouseDown);
    connect(Btn_FrmMin, &TRdVclImageButton::clicked, this, &Tmain::Btn_FrmMinClick);
    connect(Btn_FrmClose, &TRdVclImageButton::clicked, this, &Tmain::Btn_FrmCloseClick);
    connect(Btn_Help, &TRdVclImageButton::clicked, this, &Tmain::Btn_HelpClick);

    // Adding a source.
    SourceLoader *source = m_source.get();
    connect(Btn_add, &TRdVclImageButton::clicked, source, &SourceLoader::Btn_addClick);
    connect(source->towaveTimer(), &QTimer::timeout, source, &SourceLoader::TowaveTimerTimer);
    connect(source, &SourceLoader::sourceShown, m_output.get(), &OutputChoice::ProposeOutputName);

    // The selection.
    connect(m_selection.get(), &SelectionControls::waveSelectionChanged, source,
            &SourceLoader::SetSelectedRect);
}

} // namespace quavix
