#include "settings/help/HelpDocumentSplit.h"

#include <QRegularExpression>

HelpDocumentSplit HelpDocumentSplit::split(const QString &html, const QString &prefix) {
    static const QRegularExpression newlines(
        QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    HelpDocumentSplit result;
    QString intro;
    const QStringList lines = html.split(newlines);
    for (const QString &line : lines) {
        if (line.startsWith(prefix) && prefix != QLatin1String("none")) {
            // The heading's text between its opening and closing tags.
            QString title = line.size() > 9 ? line.mid(4, line.size() - 9) : QString();
            title.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            result.sections.append({title, QString()});
        } else if (!result.sections.isEmpty()) {
            result.sections.last().htmlText += QLatin1Char('\n') + line;
        } else if (!line.isEmpty()) {
            intro += QLatin1Char('\n') + line;
        }
    }
    result.intro = intro.trimmed();
    return result;
}
