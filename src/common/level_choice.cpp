/*
 * Maps a loudness choice to its target and back, and keeps the choice as a word in the settings
 * file. Saving and loading both take the word from nameOf, so what is written and what is compared
 * on reading stay the same. AsRecorded is the fallback: it has no target, and an unknown word or
 * number leads to it.
 */
#include "common/level_choice.h"

#include "common/ini_file.h"
#include "common/paths.h"

#include <QDir>
#include <QString>

namespace quavix {

namespace {

const QString Section = QStringLiteral("path");
const QString LevelKey = QStringLiteral("level");

QString nameOf(LevelChoice choice) {
    switch (choice) {
    case LevelChoice::RingReady:
        return QStringLiteral("ring-ready");
    case LevelChoice::Loud:
        return QStringLiteral("loud");
    case LevelChoice::AsRecorded:
        break;
    }
    return QStringLiteral("as-recorded");
}

} // namespace

std::optional<double> targetLufs(LevelChoice choice) {
    switch (choice) {
    case LevelChoice::RingReady:
        return RingReadyLufs;
    case LevelChoice::Loud:
        return LoudLufs;
    case LevelChoice::AsRecorded:
        break;
    }
    return std::nullopt;
}

LevelChoice levelChoiceOf(std::optional<double> target) {
    // An empty target equals no number, so it falls through both tests. The match is exact: -14.0
    // gives RingReady, -14.5 gives AsRecorded.
    if (target == RingReadyLufs)
        return LevelChoice::RingReady;
    if (target == LoudLufs)
        return LevelChoice::Loud;
    return LevelChoice::AsRecorded;
}

LevelChoice loadLevelChoice() {
    const QString value = IniFile::load(settingsFilePath()).value(Section, LevelKey, QString());
    for (const LevelChoice choice : {LevelChoice::RingReady, LevelChoice::Loud})
        if (value == nameOf(choice))
            return choice;
    return LevelChoice::AsRecorded;
}

bool saveLevelChoice(LevelChoice choice) {
    const QString settings = settingsFilePath();
    QDir().mkpath(folderPart(settings));
    IniFile file = IniFile::load(settings);
    // A missing key reads as empty, which differs from "as-recorded", so even the default is
    // written out the first time.
    if (file.value(Section, LevelKey, QString()) == nameOf(choice))
        return true;
    return file.setValue(Section, LevelKey, nameOf(choice)) && file.save(settings);
}

} // namespace quavix
