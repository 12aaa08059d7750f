/*
 * Derives the length limit, file extension and stored name of a ringtone target, and remembers the
 * chosen one in the settings file. nameOf is the one source of names: targetNamed finds a target
 * by trying nameOf on each entry of AllRingtoneTargets, and loading and saving rely on the two. A
 * target left out of that array could be saved but would read back as the iPhone ringtone.
 */
#include "common/ringtone_target.h"

#include "common/ini_file.h"
#include "common/paths.h"
#include "common/quavix_limits.h"

#include <QDir>

namespace quavix {

namespace {

const QString Section = QStringLiteral("path");
const QString TargetKey = QStringLiteral("target");

} // namespace

int maxSecondsOf(RingtoneTarget target) {
    return target == RingtoneTarget::IphoneAlert ? MaxAlertToneSec : MaxRingtoneSec;
}

QString extensionOf(RingtoneTarget target) {
    return isOggTarget(target) ? QStringLiteral("ogg") : QStringLiteral("m4r");
}

bool isOggTarget(RingtoneTarget target) {
    return target == RingtoneTarget::Android;
}

QString nameOf(RingtoneTarget target) {
    switch (target) {
    case RingtoneTarget::IphoneAlert:
        return QStringLiteral("iphone-alert");
    case RingtoneTarget::Android:
        return QStringLiteral("android");
    case RingtoneTarget::IphoneRingtone:
        break;
    }
    return QStringLiteral("iphone-ringtone");
}

std::optional<RingtoneTarget> targetNamed(const QString &name) {
    for (const RingtoneTarget target : AllRingtoneTargets) {
        if (name == nameOf(target))
            return target;
    }
    return std::nullopt;
}

RingtoneTarget loadRingtoneTarget() {
    const IniFile file = IniFile::load(settingsFilePath());
    // Blanks are trimmed here because targetNamed matches exactly.
    return targetNamed(file.value(Section, TargetKey, QString()).trimmed())
        .value_or(RingtoneTarget::IphoneRingtone);
}

bool saveRingtoneTarget(RingtoneTarget target) {
    const QString settings = settingsFilePath();
    QDir().mkpath(folderPart(settings));
    IniFile file = IniFile::load(settings);
    // Compared without trimming, unlike the load, so a value read with stray blanks is written
    // again in its plain form.
    if (file.value(Section, TargetKey, QString()) == nameOf(target))
        return true;
    return file.setValue(Section, TargetKey, nameOf(target)) && file.save(settings);
}

} // namespace quavix
