#pragma once

#include <QString>

namespace shell {

// What the first launch of a version does: record the version, and on the very first launch
// without a linked account copy the sample documents.
struct LaunchDecision {
    bool recordVersion = false;
    bool copySamples = false;
    // Remember "Hello.txt" as the open file once it has been copied.
    bool rememberCopiedHello = false;

    // storedVersion is null when no launch was recorded yet.
    static LaunchDecision decide(const QString &storedVersion, const QString &bundleVersion,
                                 bool accountLinked, bool padFillingScreen);
};

} // namespace shell
