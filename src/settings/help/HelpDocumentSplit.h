#pragma once

#include <QList>
#include <QString>

// A document's HTML split at the lines that open a section (lines beginning with the section
// prefix, such as "<h1>"): the text before the first section and each section's title and HTML.
struct HelpDocumentSplit {
    struct Section {
        QString title;
        QString htmlText;
    };

    // "none" as the prefix: no line opens a section.
    static HelpDocumentSplit split(const QString &html, const QString &prefix);

    QString intro;
    QList<Section> sections;
};
