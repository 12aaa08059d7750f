#include "export/output_naming.h"

#include "common/paths.h"
#include "common/shown_path.h"
#include "common/trimmed_text.h"
#include "export/same_file.h"

#include <QLocale>
#include <QRegularExpression>

namespace quavix {

QString FileBaseName(const QString &path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

namespace {

// The locale's long time format without its time-zone field ("t") and whatever only framed it:
// "H:mm:ss (t)" gives "H:mm:ss". Quoted literal text is kept as it is.
QString longTimeFormatWithoutZone(const QLocale &locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*[(\\[]?\\s*t+\\s*[)\\]]?\\s*"));
    QString out;
    qsizetype at = 0;
    while (at < format.size()) {
        const qsizetype quote = format.indexOf(u'\'', at);
        const qsizetype plainEnd = quote < 0 ? format.size() : quote;
        out += format.mid(at, plainEnd - at).replace(zone, QStringLiteral(" "));
        if (quote < 0)
            break;
        const qsizetype close = format.indexOf(u'\'', quote + 1);
        const qsizetype literalEnd = close < 0 ? format.size() : close + 1;
        out += format.mid(quote, literalEnd - quote);
        at = literalEnd;
    }
    return out.trimmed();
}

} // namespace

QString TimeStampText(const QTime &time, const QLocale &locale) {
    QString text = locale.toString(time, longTimeFormatWithoutZone(locale));
    text.remove(u':');
    return text.trimmed();
}

QString proposeOutputName(const QString &musicFolder, const QString &boxText, const QString &source,
                          const QTime &time) {
    return proposeOutputNameFor(RingtoneTarget::IphoneRingtone, musicFolder, boxText, source, time);
}

QString withTargetExtension(const QString &path, RingtoneTarget target) {
    const QString wanted = u'.' + extensionOf(target);
    for (const RingtoneTarget other : AllRingtoneTargets) {
        const QString extension = u'.' + extensionOf(other);
        if (path.size() > extension.size() && path.endsWith(extension, Qt::CaseInsensitive) &&
            !path.endsWith(wanted, Qt::CaseInsensitive))
            return path.left(path.size() - extension.size()) + wanted;
    }
    return path;
}

QString proposeOutputNameFor(RingtoneTarget target, const QString &musicFolder, const QString &boxText,
                             const QString &source, const QTime &time) {
    const QString extension = u'.' + extensionOf(target);
    QString folder;
    if (trimmedText(musicFolder) == trimmedText(boxText)) {
        folder = musicFolder;
    } else {
        folder = folderPart(boxText);
        if (!folder.endsWith(u'/'))
            folder += u'/';
    }
    // Named as the user knows the source; a byte of its name that is not UTF-8 becomes "_".
    QString base = FileBaseName(shownPath(source)).replace(QChar::ReplacementCharacter, u'_');
    if (base.isEmpty())
        base = QStringLiteral("ringtone");
    QString proposal = folder + base + extension;
    // The source itself, under this text or any other that names it (a link, another spelling of
    // its folder), is never proposed.
    if (proposal == source || sameFile(proposal, source))
        proposal = folder + base + u'_' + TimeStampText(time) + extension;
    return proposal;
}

} // namespace quavix
