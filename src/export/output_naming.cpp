#include "export/output_naming.h"

#include "common/paths.h"
#include "common/trimmed_text.h"

#include <QLocale>
#include <QRegularExpression>

namespace quavix {

QString FileBaseName(const QString &path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString TimeStampText(const QTime &time) {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // The long format may carry a time zone ("t", "tttt"); the stamp has none.
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    QString text = QLocale::system().toString(time, format.trimmed());
    text.remove(u':');
    return text.trimmed();
}

QString proposeOutputName(const QString &musicFolder, const QString &boxText, const QString &source,
                          const QTime &time) {
    QString folder;
    if (trimmedText(musicFolder) == trimmedText(boxText)) {
        folder = musicFolder;
    } else {
        folder = folderPart(boxText);
        if (!folder.endsWith(u'/'))
            folder += u'/';
    }
    QString base = FileBaseName(source);
    if (base.isEmpty())
        base = QStringLiteral("ringtone");
    QString proposal = folder + base + QStringLiteral(".m4r");
    if (proposal == source)
        proposal = folder + base + u'_' + TimeStampText(time) + QStringLiteral(".m4r");
    return proposal;
}

} // namespace quavix
