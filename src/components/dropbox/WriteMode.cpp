#include "components/dropbox/WriteMode.h"

#include <QJsonObject>

namespace dropbox {

QJsonValue WriteMode::toJson() const {
    switch (m_kind) {
    case Kind::Add:
        return QStringLiteral("add");
    case Kind::Overwrite:
        return QStringLiteral("overwrite");
    case Kind::Update:
        return QJsonObject{{QStringLiteral(".tag"), QStringLiteral("update")},
                           {QStringLiteral("update"), m_rev}};
    }
    return QStringLiteral("add");
}

} // namespace dropbox
