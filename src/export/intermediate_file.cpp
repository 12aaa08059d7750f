#include "export/intermediate_file.h"

#include "conversion/leftover_files.h"

#include <QFile>

namespace quavix {

QString intermediatePath(const QString &tempDir) {
    return tempDir.isEmpty() ? QString() : tempDir + QStringLiteral("temp.m4a");
}

void removeIntermediateFiles(const QString &tempDir) {
    if (tempDir.isEmpty())
        return;
    QFile::remove(intermediatePath(tempDir));
    // The conversion library's part-files that no running conversion holds.
    removeLeftoverPartFiles(tempDir);
}

} // namespace quavix
