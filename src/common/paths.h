// Folders the program works with: the music folder, the settings file, the private temporary folder.
#pragma once

#include <QByteArray>
#include <QString>

namespace quavix {

// Everything up to and including the last "/"; empty when there is none.
[[nodiscard]] QString folderPart(const QString &path);

// True when path is a real folder (not a link) owned by this user; with makePrivate, one of ours that
// is open to others is closed first (and false when that fails).
[[nodiscard]] bool isOwnFolder(const QByteArray &path, bool makePrivate);

// The user's music folder ending in "/", created when it is missing.
[[nodiscard]] QString GetMusicFolder();

// The default output folder: the music folder + "iPhone Ringtones/".
[[nodiscard]] QString defaultOutputFolder();

// The settings file: the configuration folder + "/korvel/path.ini".
[[nodiscard]] QString settingsFilePath();

// The private temporary folder (the cache folder + "/korvel/"), created with mode 0700. A folder
// there that is a link, not a folder, or owned by another user is refused, and a fresh private
// folder beside it is used instead; so is the usual folder while another running copy of the
// program holds it (each copy keeps a lock on the folder it uses, for as long as it runs).
// Returns the folder with its trailing "/", or an empty text when no private folder can be had.
[[nodiscard]] QString privateTempDir();

// Removes the fresh folder that privateTempDir() made instead of the usual one, if it did, with
// what is left in it. Called when the program ends.
void releasePrivateTempDir();

} // namespace quavix
