#include "shell/support/DiscountWrappers.h"
#include "shell/support/StringAdditions.h"

#include <QByteArray>
#include <QMutex>
#include <QStringDecoder>

#include <limits>

namespace {

// Discount keeps some process-wide tables; one conversion at a time.
QMutex &discountLock() {
    static QMutex lock;
    return lock;
}

} // namespace

QString discountToHTML(const QString &markdown) {
    QString text = markdown;
    text.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > std::numeric_limits<int32_t>::max()) {
        return QString();
    }

    const QMutexLocker locker(&discountLock());
    MarkdownDocument *document =
        mkd_string_wrapper(bytes.constData(), static_cast<int32_t>(bytes.size()), 0);
    if (!document) {
        return QString();
    }
    QString html;
    char *buffer = nullptr;
    if (mkd_compile_wrapper(document, 0) != 0) {
        const int length = mkd_document_wrapper(document, &buffer);
        if (length >= 0) {
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            html = decoder.decode(QByteArrayView(buffer, length));
            if (decoder.hasError()) {
                html = QString();
            } else if (html.isNull()) {
                html = QString(QLatin1String(""));
            }
        }
    }
    mkd_cleanup_wrapper(document);
    return html;
}

namespace StringAdditions {

QString markdownToHTML(const QString &markdown) {
    return discountToHTML(markdown);
}

} // namespace StringAdditions
