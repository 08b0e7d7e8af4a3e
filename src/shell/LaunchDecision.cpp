#include "shell/LaunchDecision.h"

namespace shell {

LaunchDecision LaunchDecision::decide(const QString &storedVersion, const QString &bundleVersion,
                                      bool accountLinked, bool padFillingScreen) {
    LaunchDecision decision;
    if (!storedVersion.isNull() && storedVersion == bundleVersion)
        return decision;
    decision.recordVersion = true;
    decision.copySamples = storedVersion.isNull() && !accountLinked;
    decision.rememberCopiedHello = decision.copySamples && padFillingScreen;
    return decision;
}

} // namespace shell
