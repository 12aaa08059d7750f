// The name proposed for a ringtone made from a source file.
#pragma once

#include "common/ringtone_target.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quavix {

// The file name of path without its folder and its last extension: "song.remix.mp3" gives
// "song.remix". A name without an extension is kept whole, and a name that is nothing but an
// extension (".mp3") gives the empty text.
[[nodiscard]] QString FileBaseName(const QString &path);

// The time in the locale's long time format (hours, minutes and seconds, and the AM or PM marker
// where the locale has one), without its time-zone part and without any ":".
[[nodiscard]] QString TimeStampText(const QTime &time = QTime::currentTime(),
                                    const QLocale &locale = QLocale::system());

// The ringtone path proposed for source, given the text of the output box and the music folder:
// the box's folder (or the music folder itself when the box shows it) + the source's base name +
// ".m4r". A proposal that would be the source itself (under the same text or any other that names
// the same file) gets "_" and a time stamp before ".m4r"; one
// whose base name is empty is named "ringtone", so that it is never a hidden ".m4r" file.
[[nodiscard]] QString proposeOutputName(const QString &musicFolder, const QString &boxText,
                                        const QString &source, const QTime &time = QTime::currentTime());
// The same for a target: its extension (".m4r" or ".ogg") in place of ".m4r".
[[nodiscard]] QString proposeOutputNameFor(RingtoneTarget target, const QString &musicFolder,
                                           const QString &boxText, const QString &source,
                                           const QTime &time = QTime::currentTime());
// `path` with the target's extension when it ends in another target's (in any case); otherwise as it is.
[[nodiscard]] QString withTargetExtension(const QString &path, RingtoneTarget target);

} // namespace quavix
