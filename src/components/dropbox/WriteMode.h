#pragma once

#include <QJsonValue>
#include <QString>

namespace dropbox {

// What an upload does when the path exists: add (fail or rename), overwrite, or update only the
// given revision.
class WriteMode {
public:
    static WriteMode add() { return WriteMode(Kind::Add, {}); }
    static WriteMode overwrite() { return WriteMode(Kind::Overwrite, {}); }
    static WriteMode update(const QString &rev) { return WriteMode(Kind::Update, rev); }

    QJsonValue toJson() const;

private:
    enum class Kind { Add, Overwrite, Update };
    WriteMode(Kind kind, QString rev)
        : m_kind(kind)
        , m_rev(std::move(rev)) {}

    Kind m_kind;
    QString m_rev;
};

} // namespace dropbox
