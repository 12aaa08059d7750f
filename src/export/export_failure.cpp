/*
 * Maps each failure of a conversion or of the final move to the language key that says why the
 * export failed. Causes that need the same message share a key. Neither switch has a default, so a
 * compiler that checks enum coverage can point out a new value, which reads as strFailOther until
 * it gets a case.
 */
#include "export/export_failure.h"

namespace quavix {

QString conversionFailureKey(ConversionJob::Failure failure) {
    using Failure = ConversionJob::Failure;
    switch (failure) {
    case Failure::Unreadable:
    case Failure::NoAudio:
    case Failure::Damaged:
        return QStringLiteral("strFailSource");
    case Failure::NoSound:
        return QStringLiteral("strFailEmpty");
    case Failure::TooQuiet:
        return QStringLiteral("strFailTooQuiet");
    // The conversion writes into the temporary folder, so these mean trouble there; a full
    // destination is strFailDiskFull below.
    case Failure::OutputNotCreated:
    case Failure::WriteFailed:
        return QStringLiteral("strFailTempSpace");
    case Failure::None:
    case Failure::Cancelled:
    case Failure::Other:
        break;
    }
    return QStringLiteral("strFailOther");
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
    case PublishFailure::NotAFile:
    case PublishFailure::Other:
        break;
    }
    return QStringLiteral("strFailOther");
}

} // namespace quavix
