// What a load or an export asks of the preview: whether one is active, and to end it. The preview
// player implements it; a test can put a recording stand-in in its place. It lives here, below the
// player and below the folders that use it, so that a load or an export never sees the player.
#pragma once

namespace quavix {

class PreviewPort {
  public:
    virtual ~PreviewPort() = default;

    // A preview is active from its start to its end, also while paused.
    [[nodiscard]] virtual bool isActive() const = 0;
    // Ends the preview as its stop button does, and closes the player's file.
    virtual void stop() = 0;
    // Closes the player's file, if one is open, without touching the buttons.
    virtual void closeFile() = 0;

  protected:
    PreviewPort() = default;
    PreviewPort(const PreviewPort &) = default;
    PreviewPort &operator=(const PreviewPort &) = default;
};

} // namespace quavix
