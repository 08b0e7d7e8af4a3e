#include "components/snippets/CompanionAppProbe.h"

#include "components/snippets/SnippetKeys.h"

#include <QProcess>

namespace snippets {

namespace {

constexpr int ProbeTimeoutMs = 3000;

std::function<bool()> &probeOverride() {
    static std::function<bool()> probe;
    return probe;
}

} // namespace

bool CompanionAppProbe::isInstalled() {
    if (const auto &probe = probeOverride())
        return probe();
    return !defaultHandlerForScheme(SnippetCompanionURLScheme).isEmpty();
}

void CompanionAppProbe::setProbeForTesting(std::function<bool()> probe) {
    probeOverride() = std::move(probe);
}

QString CompanionAppProbe::defaultHandlerForScheme(const QString &scheme) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("x-scheme-handler/") + scheme});
    if (!process.waitForStarted(ProbeTimeoutMs))
        return {};
    if (!process.waitForFinished(ProbeTimeoutMs)) {
        process.kill();
        process.waitForFinished(ProbeTimeoutMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QString handler = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // One desktop file name, nothing else.
    if (handler.contains(QLatin1Char('\n')) || !handler.endsWith(QLatin1String(".desktop")))
        return {};
    return handler;
}

} // namespace snippets
