#pragma once

#include "platform/Error.h"

namespace platform {

// The codes of CocoaErrorDomain that Kelvora gives file errors (the values stored errors and
// callers know).
enum CocoaErrorCode : int {
    FileNoSuchFileError = 4,
    FileTooLargeError = 27, // as EFBIG
    FileReadUnknownError = 256,
    FileReadNoPermissionError = 257,
    FileReadCorruptFileError = 259,
    FileReadNoSuchFileError = 260,
    FileReadInapplicableStringEncodingError = 261,
    FileReadUnsupportedSchemeError = 262,
    FileReadUnknownStringEncodingError = 264,
    FileWriteUnknownError = 512,
    FileWriteNoPermissionError = 513,
    FileWriteFileExistsError = 516,
    FileWriteInapplicableStringEncodingError = 517,
    FileWriteOutOfSpaceError = 640,
    FileWriteVolumeReadOnlyError = 642,
};

} // namespace platform
