// Putting a finished ringtone at its destination without ever leaving a half-written file there.
#pragma once

#include <QString>

namespace quavix {

enum class PublishFailure {
    None,
    NoRingtone,       // the converted file is not there to publish
    FolderNotCreated, // the destination's folder is missing and could not be created
    NotWritable,      // the folder or its file system is read-only, or access is denied
    DiskFull,         // no space left while copying to another file system
    NameTaken,        // a file appeared at the destination that was not to be replaced
    NotAFile,         // a device, a pipe, a socket or a link to none of a file holds the name: never replaced
    Other,
};

struct PublishResult {
    PublishFailure failure = PublishFailure::None;
    // Where the ringtone now is: the destination, or the fallback name when the old file there
    // could not be replaced. Empty after a failure.
    QString path;
    // The system's error number of the step that failed.
    int error = 0;

    [[nodiscard]] bool ok() const { return failure == PublishFailure::None; }
};

// The name used when the file at destination cannot be replaced: its folder + "korvel_" + stamp +
// ".m4r".
[[nodiscard]] QString fallbackRingtonePath(const QString &destination, const QString &stamp);

// Moves the complete ringtone file `intermediate` to `destination`, creating its folder with its
// parents when missing (and removing again the folders it made when the ringtone does not get there). The
// destination appears in one rename, complete and flushed to disk: an existing file there is replaced only
// then, and only when replaceExisting is set (otherwise a file found there is NameTaken and stays as it was).
// When the destination is on another file system, the ringtone is first copied to a short hidden name beside
// it (copies of that kind that a killed run left there are removed first). If the old file cannot be replaced
// (or a folder holds the name), the ringtone goes to `fallback` instead, never replacing anything there. Only
// a regular file is replaced: a link to one has the file it leads to replaced, and a device, a pipe, a socket
// or a link to none of a file is NotAFile. A destination that is the intermediate file itself is refused
// (Other). A failure leaves nothing new at the destination, and `intermediate` is removed in every case.
[[nodiscard]] PublishResult publishRingtone(const QString &intermediate, const QString &destination,
                                            bool replaceExisting, const QString &fallback);
// The same with the destination's path as the system's bytes, which need not be valid in the local
// encoding.
[[nodiscard]] PublishResult publishRingtone(const QString &intermediate, const QByteArray &destination,
                                            bool replaceExisting, const QString &fallback);

} // namespace quavix
