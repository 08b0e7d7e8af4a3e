#pragma once

#include "platform/Error.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

namespace shell {

// A URL command on the application's own scheme, taken apart. The command is chosen by the text
// of the whole URL (case-sensitive, with the URL's own scheme):
//   S://new, S://new/            a new file
//   S://create[?body=TEXT]       a new dated file in the local root
//   S://search/TEXT              a search in the local root
//   S://open/FOLDERS/NAME[?append=TEXT]
//   S://new/FOLDERS/NAME[?body=TEXT]
// Path names are percent-decoded one by one and composed (NFC); the text after "body=" or
// "append=" is percent-decoded ("+" stays "+"). A command is refused, with an error that says
// why, when a name is ".", "..", holds a slash or a control character, is too long for a file
// name, or when a name or the text is not valid percent-encoded UTF-8.
class URLCommand {
public:
    enum class Kind { NotACommand, NewFile, Create, Search, Open, NewAtPath };

    static const QString ErrorDomain;
    enum ErrorCode {
        MalformedEncoding = 1,
        ForbiddenName = 2,
        NameTooLong = 3,
        NoName = 4,
        UnknownCommand = 5
    };

    static URLCommand parse(const QUrl &url);

    Kind kind() const { return m_kind; }
    bool isRefused() const { return bool(m_error); }
    const platform::Error &error() const { return m_error; }

    // The path's names: every name but the last is a folder below the local root.
    const QStringList &folderComponents() const { return m_folderComponents; }
    // The last name of the path (the whole path's only name, or empty when it has none).
    const QString &name() const { return m_name; }
    // Whether the query begins with "body=" (create, new at path) or "append=" (open), and the
    // decoded text after it.
    bool hasText() const { return m_hasText; }
    const QString &text() const { return m_text; }

    // Decodes %XX escapes and requires the bytes to be UTF-8; *ok is false for a stray "%", a
    // bad hex digit or bytes that are not UTF-8.
    static QString percentDecoded(QStringView encoded, bool *ok);

private:
    static Kind kindOf(const QUrl &url);
    bool takePath(const QUrl &url);
    bool takeText(const QUrl &url, const QString &prefix);
    bool refuse(ErrorCode code, const QString &why);

    Kind m_kind = Kind::NotACommand;
    platform::Error m_error;
    QStringList m_folderComponents;
    QString m_name;
    bool m_hasText = false;
    QString m_text;
};

} // namespace shell
