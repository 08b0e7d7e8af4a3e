#include "shell/drawing/ResponderAdditions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>

namespace ResponderAdditions {

bool pasteInsertText(QObject *receiver, const QString &text) {
    if (!receiver || receiver->metaObject()->indexOfMethod("paste()") < 0) {
        return false;
    }
    QGuiApplication::clipboard()->setText(text);
    return QMetaObject::invokeMethod(receiver, "paste", Qt::DirectConnection);
}

} // namespace ResponderAdditions
