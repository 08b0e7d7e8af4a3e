#include "editor/export/WordCountMessage.h"

#include "shell/support/StringAdditions.h"

#include <QCoreApplication>
#include <QLocale>

namespace editor {

QString WordCountMessage::grouped(quint64 count) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(count);
}

QString WordCountMessage::forText(const QString &text, bool selection) {
    quint64 paragraphs = 0;
    quint64 words = 0;
    quint64 characters = 0;
    StringAdditions::statistics(text, &paragraphs, &words, &characters);
    const QString format =
        selection ? QCoreApplication::translate("FileViewController",
                                                "%1 words\n%2 paragraphs\n%3 characters.")
                  : QCoreApplication::translate("FileViewController",
                                                "%1 words\n%2 paragraphs\n%3 characters");
    return format.arg(grouped(words), grouped(paragraphs), grouped(characters));
}

} // namespace editor
