#include "shell/drawing/BundledTypeface.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

// Resources of a static library are registered by name, outside any namespace.
static void initFontResources() {
    Q_INIT_RESOURCE(fonts);
}

namespace BundledTypeface {

namespace {

// WOFF as published: Qt reads it as it is, and it unpacks faster than WOFF2 at start-up.
const QStringList FaceFiles{
    QStringLiteral(":/fonts/typeface/regular.woff"),
    QStringLiteral(":/fonts/typeface/italic.woff"),
    QStringLiteral(":/fonts/typeface/bold.woff"),
    QStringLiteral(":/fonts/typeface/bold-italic.woff"),
};

bool registerFace(const QString &resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Kelvora: the bundled face %s is missing", qPrintable(resource));
        return false;
    }
    if (QFontDatabase::addApplicationFontFromData(file.readAll()) < 0) {
        qWarning("Kelvora: the bundled face %s could not be loaded", qPrintable(resource));
        return false;
    }
    return true;
}

} // namespace

QString familyName() {
    return QStringLiteral("iA Writer Quattro S");
}

bool registerFaces() {
    static const bool registered = [] {
        initFontResources();
        bool all = true;
        for (const QString &resource : FaceFiles)
            all = registerFace(resource) && all;
        return all;
    }();
    return registered;
}

} // namespace BundledTypeface
