#include "common/recent_files.h"

#include "common/ini_file.h"
#include "common/paths.h"

#include <QDir>
#include <QRegularExpression>

namespace quavix {

namespace {

const QString Section = QStringLiteral("recent");

QString keyOf(int index) {
    return QStringLiteral("file%1").arg(index + 1);
}

} // namespace

QStringList withRecentFile(QStringList files, const QString &path) {
    // A file opened by the bytes of a name that is not UTF-8 is known only by its descriptor, which
    // names nothing once this run is over.
    static const QRegularExpression descriptor(QStringLiteral("^/proc/self/fd/[0-9]+$"));
    if (path.isEmpty() || descriptor.match(path).hasMatch())
        return files;
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    return files;
}

QStringList loadRecentFiles() {
    const IniFile file = IniFile::load(settingsFilePath());
    QStringList files;
    for (int i = 0; i < MaxRecentFiles; ++i) {
        const QString path = file.value(Section, keyOf(i), QString());
        if (!path.isEmpty() && !files.contains(path))
            files.append(path);
    }
    return files;
}

bool saveRecentFiles(const QStringList &files) {
    const QString settings = settingsFilePath();
    QDir().mkpath(folderPart(settings));
    IniFile file = IniFile::load(settings);
    const IniFile before = file;
    int stored = 0;
    for (const QString &path : files) {
        if (stored == MaxRecentFiles)
            break;
        if (!path.isEmpty() && file.setValue(Section, keyOf(stored), path))
            ++stored;
    }
    // Entries of a longer list stored before are emptied: a read skips them.
    for (int i = stored; i < MaxRecentFiles; ++i) {
        if (!file.value(Section, keyOf(i), QString()).isEmpty() &&
            !file.setValue(Section, keyOf(i), QString()))
            return false;
    }
    if (file.bytes() == before.bytes())
        return true;
    return file.save(settings);
}

bool rememberRecentFile(const QString &path) {
    return saveRecentFiles(withRecentFile(loadRecentFiles(), path));
}

} // namespace quavix
