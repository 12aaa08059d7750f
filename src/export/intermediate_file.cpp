#include "export/intermediate_file.h"

#include <QDir>
#include <QFile>

namespace quavix {

QString intermediatePath(const QString &tempDir) {
    return tempDir.isEmpty() ? QString() : tempDir + QStringLiteral("temp.m4a");
}

void removeIntermediateFiles(const QString &tempDir) {
    if (tempDir.isEmpty())
        return;
    QFile::remove(intermediatePath(tempDir));
    // The conversion library's hidden working names: ".temp.<8 hex digits>.m4a".
    const QDir folder(tempDir);
    const QStringList parts =
        folder.entryList({QStringLiteral(".temp.*.m4a")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : parts)
        QFile::remove(folder.filePath(name));
}

} // namespace quavix
