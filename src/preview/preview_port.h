// What the other parts of the window ask of the preview: a load or an export ends a running
// preview, and a changed segment moves it. The preview player implements it; a test can put a
// recording fake in its place.
#pragma once

namespace quavix {

class PreviewPort {
  public:
    virtual ~PreviewPort() = default;

    // A preview is active from its start to its end, also while paused: its stop button is enabled.
    [[nodiscard]] virtual bool isActive() const = 0;
    // Ends the preview as its stop button does, and closes the player's file.
    virtual void stop() = 0;
    // Closes the player's file, if one is open, without touching the buttons.
    virtual void closeFile() = 0;
    // Moves the player to the start of the segment.
    virtual void seekToStart() = 0;
    // The once-a-second timer that moves the play cursor and ends the preview at the segment's end.
    virtual void stopTimer() = 0;
    virtual void restartTimer() = 0;
    // The play cursor on the track and over the waveform.
    virtual void hideCursor() = 0;
    virtual void showCursor() = 0;
    virtual void placeCursorAtStart() = 0;

  protected:
    PreviewPort() = default;
    PreviewPort(const PreviewPort &) = default;
    PreviewPort &operator=(const PreviewPort &) = default;
};

} // namespace quavix
