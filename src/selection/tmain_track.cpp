// Placing the selection bar, the handles and the waveform selection for a segment in seconds.
#include "app/tmain.h"

#include "app/picture_widget.h"
#include "selection/track_geometry.h"
#include "skin/rdvclimagebutton.h"

namespace quavix {

void Tmain::timechang(int Start, int End) {
    const TrackGeometry::TrackPlacement place =
        TrackGeometry::timechang(Start, End, Pn_length->x(), Pn_length->width(), TotalSec, HalfKnob);
    SetSelectedRect(place.selectX1, place.selectX2);
    playbar->setGeometry(place.barLeft, playbar->y(), place.barWidth, playbar->height());
    Btn_beginslip->move(place.beginLeft, Btn_beginslip->y());
    Btn_endslip->move(place.endLeft, Btn_endslip->y());
}

} // namespace quavix
