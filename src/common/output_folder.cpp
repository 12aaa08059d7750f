#include "common/output_folder.h"

#include "common/ini_file.h"
#include "common/paths.h"

#include <QDir>
#include <QFileInfo>

namespace quavix {

QString parentFolder(const QString &folder) {
    QString path = folder;
    while (path.endsWith(u'/') && path.size() > 1)
        path.chop(1);
    return folderPart(path);
}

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
    // A missing folder is made where the folder it belongs in is there. One whose parent is gone too
    // (a drive that was unplugged) is not made afresh on the disk beneath it: the export tells the
    // user when it needs it.
    if (!QFileInfo(folder).isDir() && QFileInfo(parentFolder(folder)).isDir())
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
