/*
 * Keeps both fade lengths as decimal text in the settings file, editing a loaded copy so that its
 * other entries survive a save.
 */
#include "common/fade_settings.h"

#include "common/ini_file.h"
#include "common/paths.h"

#include <QDir>
#include <QString>

#include <algorithm>

namespace quavix {

namespace {

const QString Section = QStringLiteral("path");
const QString FadeInKey = QStringLiteral("fadein");
const QString FadeOutKey = QStringLiteral("fadeout");

qint64 readMs(const IniFile &file, const QString &key, qint64 maxMs) {
    bool ok = false;
    const qint64 value = file.value(Section, key, QString()).toLongLong(&ok);
    // A missing key reads as empty text, which fails to convert and gives 0; with maxMs 5000,
    // "7000" gives 5000 and "-20" gives 0.
    return ok ? std::clamp<qint64>(value, 0, maxMs) : 0;
}

} // namespace

FadeLengths loadFadeLengths(qint64 maxMs) {
    const IniFile file = IniFile::load(settingsFilePath());
    return {readMs(file, FadeInKey, maxMs), readMs(file, FadeOutKey, maxMs)};
}

bool saveFadeLengths(const FadeLengths &lengths) {
    const QString settings = settingsFilePath();
    QDir().mkpath(folderPart(settings));
    IniFile file = IniFile::load(settings);
    // Missing keys differ even from "0", so a first save writes them.
    if (file.value(Section, FadeInKey, QString()) == QString::number(lengths.inMs) &&
        file.value(Section, FadeOutKey, QString()) == QString::number(lengths.outMs))
        return true;
    // Both edits happen in memory before the one save.
    return file.setValue(Section, FadeInKey, QString::number(lengths.inMs)) &&
           file.setValue(Section, FadeOutKey, QString::number(lengths.outMs)) && file.save(settings);
}

} // namespace quavix
