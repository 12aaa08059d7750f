/*
 * Keeps an on/off choice in the settings file as "1" or "0", with textOf giving the text for both
 * reading and writing.
 */
#include "common/suggestion_settings.h"

#include "common/ini_file.h"
#include "common/paths.h"

#include <QDir>
#include <QString>

namespace quavix {

namespace {

const QString Section = QStringLiteral("path");
const QString Key = QStringLiteral("firstsuggestion");

QString textOf(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

bool loadPickFirstSuggestion() {
    // Only "1" is on; "true" reads as off.
    return IniFile::load(settingsFilePath()).value(Section, Key, QString()).trimmed() == textOf(true);
}

bool savePickFirstSuggestion(bool on) {
    const QString settings = settingsFilePath();
    QDir().mkpath(folderPart(settings));
    IniFile file = IniFile::load(settings);
    // A missing key equals neither text, so a first "off" is stored as "0".
    if (file.value(Section, Key, QString()) == textOf(on))
        return true;
    return file.setValue(Section, Key, textOf(on)) && file.save(settings);
}

} // namespace quavix
