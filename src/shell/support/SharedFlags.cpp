#include "shell/support/SharedFlags.h"

namespace shell::flags {

QString CurrentDocumentURL = QStringLiteral("CurrentDocumentURL");
QString SplitViewFilePath = QStringLiteral("SplitViewFilePath");
QString GoingToFullView = QStringLiteral("GoingToFullView");
QString SplitViewFilePathSC = QStringLiteral("SplitViewFilePathSC");
QString GoingToFullViewSC = QStringLiteral("GoingToFullViewSC");

void resetAll() {
    CurrentDocumentURL = QStringLiteral("CurrentDocumentURL");
    SplitViewFilePath = QStringLiteral("SplitViewFilePath");
    GoingToFullView = QStringLiteral("GoingToFullView");
    SplitViewFilePathSC = QStringLiteral("SplitViewFilePathSC");
    GoingToFullViewSC = QStringLiteral("GoingToFullViewSC");
}

} // namespace shell::flags
