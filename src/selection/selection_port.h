// What the other parts of the window ask of the selection: a loaded source gets its default
// segment, and the preview asks whether the start handle is being dragged. The selection controls
// implement it; a test can put a recording fake in its place.
#pragma once

namespace quavix {

class SelectionPort {
  public:
    virtual ~SelectionPort() = default;

    // Shows the default segment 0 .. min(totalSec, 40) of a source of totalSec seconds: the start
    // and end texts, the bar, the handles and the waveform selection.
    virtual void showDefaultSegment(int totalSec) = 0;
    // Fits the longest segment (40 seconds) to the track for a source of totalSec seconds.
    virtual void fitMaxSpan(int totalSec) = 0;
    // True while the start handle is held down: the preview then leaves the play position alone.
    [[nodiscard]] virtual bool isBeginDragging() const = 0;

  protected:
    SelectionPort() = default;
    SelectionPort(const SelectionPort &) = default;
    SelectionPort &operator=(const SelectionPort &) = default;
};

} // namespace quavix
