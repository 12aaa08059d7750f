#include "common/output_folder.h"

#include "common/ini_file.h"
#include "common/paths.h"

#include <QDir>
#include <QFileInfo>

namespace quavix {

QString loadOutputFolder() {
    const QString settings = settingsFilePath();
    QString folder;
    if (QFileInfo::exists(settings)) {
        const QString stored =
            readIniText(settings, QStringLiteral("path"), QStringLiteral("pathname"), NoRememberedFolder);
        // A value without any folder (empty, or a bare name from a hand-edited file) cannot say
        // where ringtones go, so it counts as nothing remembered.
        if (stored != NoRememberedFolder && !folderPart(stored).isEmpty())
            folder = stored;
    }
    if (folder.isEmpty())
        folder = defaultOutputFolder();
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    return folder;
}

bool saveOutputFolder(const QString &outputPathText) {
    const QString settings = settingsFilePath();
    QDir().mkpath(folderPart(settings));
    return writeIniText(settings, QStringLiteral("path"), QStringLiteral("pathname"),
                        folderPart(outputPathText));
}

} // namespace quavix
