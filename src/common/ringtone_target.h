// What the cut becomes: an iPhone ringtone (the default), an iPhone alert tone or an Android ringtone.
// Each has its longest length, its file kind and the name the command line and the settings file know
// it by; the user's choice is remembered between runs under a key of its own.
#pragma once

#include <QString>

#include <optional>

namespace quavix {

enum class RingtoneTarget {
    IphoneRingtone, // AAC in an .m4r file, at most 40 s
    IphoneAlert,    // the same file, at most 30 s: text and alert tones
    Android,        // Vorbis in an .ogg file, at most 40 s, looped while it rings
};

// Every target, in the order a choice lists them.
inline constexpr RingtoneTarget AllRingtoneTargets[] = {RingtoneTarget::IphoneRingtone,
                                                        RingtoneTarget::IphoneAlert, RingtoneTarget::Android};

// The target's longest ringtone, in whole seconds.
[[nodiscard]] int maxSecondsOf(RingtoneTarget target);
// The file name's extension, without the dot: "m4r" or "ogg".
[[nodiscard]] QString extensionOf(RingtoneTarget target);
// True for the targets written as Vorbis in Ogg.
[[nodiscard]] bool isOggTarget(RingtoneTarget target);
// The name the command line (--target) and the settings file use: iphone-ringtone, iphone-alert, android.
[[nodiscard]] QString nameOf(RingtoneTarget target);
// The target of such a name (exactly as written); none for anything else.
[[nodiscard]] std::optional<RingtoneTarget> targetNamed(const QString &name);

// The remembered target; the iPhone ringtone when none is, or the file names none this program knows.
[[nodiscard]] RingtoneTarget loadRingtoneTarget();
// Remembers the target. Returns false when the file could not be written.
[[nodiscard]] bool saveRingtoneTarget(RingtoneTarget target);

} // namespace quavix
