#pragma once

#include <QLoggingCategory>

namespace dropbox {

// Diagnostics of the Dropbox client. Never given tokens, Authorization headers or file contents.
Q_DECLARE_LOGGING_CATEGORY(lcDropbox)

} // namespace dropbox
