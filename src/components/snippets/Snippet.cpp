#include "components/snippets/Snippet.h"

#include <QJsonObject>

namespace snippets {

namespace {

const QString ExpansionKey = QStringLiteral("expansion");
const QString CaseKey = QStringLiteral("case");

struct CaseName {
    AbbreviationCase abbreviationCase;
    QLatin1String name;
};

constexpr CaseName CaseNames[] = {
    {AbbreviationCase::Sensitive, QLatin1String("sensitive")},
    {AbbreviationCase::Ignore, QLatin1String("ignore")},
    {AbbreviationCase::Adapt, QLatin1String("adapt")},
};

std::optional<AbbreviationCase> caseNamed(const QJsonValue &value) {
    if (value.isUndefined())
        return AbbreviationCase::Sensitive;
    for (const CaseName &entry : CaseNames) {
        if (value.toString() == entry.name)
            return entry.abbreviationCase;
    }
    return std::nullopt;
}

QString nameOf(AbbreviationCase abbreviationCase) {
    for (const CaseName &entry : CaseNames) {
        if (entry.abbreviationCase == abbreviationCase)
            return entry.name;
    }
    return {};
}

} // namespace

std::optional<Snippet> Snippet::fromJson(const QJsonValue &value) {
    if (value.isString())
        return Snippet{value.toString(), AbbreviationCase::Sensitive};
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue expansion = object.value(ExpansionKey);
    const std::optional<AbbreviationCase> abbreviationCase = caseNamed(object.value(CaseKey));
    if (!expansion.isString() || !abbreviationCase)
        return std::nullopt;
    return Snippet{expansion.toString(), *abbreviationCase};
}

QJsonValue Snippet::toJson() const {
    if (abbreviationCase == AbbreviationCase::Sensitive)
        return expansion;
    return QJsonObject{{ExpansionKey, expansion}, {CaseKey, nameOf(abbreviationCase)}};
}

} // namespace snippets
