#include "export/export_failure.h"

#include "KorvelAVTool.h"

namespace quavix {

QString conversionFailureKey(int libraryError) {
    switch (libraryError) {
    case KORVEL_ERROR_NO_INPUT:
    case KORVEL_ERROR_OPEN_INPUT:
    case KORVEL_ERROR_NO_AUDIO:
    case KORVEL_ERROR_DECODE:
        return QStringLiteral("strFailSource");
    case KORVEL_ERROR_EMPTY:
        return QStringLiteral("strFailEmpty");
    case KORVEL_ERROR_OPEN_OUTPUT:
    case KORVEL_ERROR_WRITE:
        return QStringLiteral("strFailTempSpace");
    default:
        return QStringLiteral("strFailOther");
    }
}

QString publishFailureKey(PublishFailure failure) {
    switch (failure) {
    case PublishFailure::FolderNotCreated:
        return QStringLiteral("strFailFolder");
    case PublishFailure::NotWritable:
        return QStringLiteral("strFailReadOnly");
    case PublishFailure::DiskFull:
        return QStringLiteral("strFailDiskFull");
    case PublishFailure::NameTaken:
        return QStringLiteral("strFailNameTaken");
    case PublishFailure::None:
    case PublishFailure::NoRingtone:
    case PublishFailure::Other:
        break;
    }
    return QStringLiteral("strFailOther");
}

} // namespace quavix
