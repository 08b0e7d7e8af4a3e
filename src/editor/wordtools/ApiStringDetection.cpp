#include "editor/wordtools/ApiStringDetection.h"

namespace editor {

QString ApiStringDetection = QStringLiteral("ApiStringDetection");

} // namespace editor
