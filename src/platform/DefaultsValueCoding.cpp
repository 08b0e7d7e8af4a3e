#include "platform/DefaultsValueCoding.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace platform {

namespace {

const QString DomainName = QStringLiteral("KelvoraDefaultsErrorDomain");

QString tagged(const char *tag, const QString &payload) {
    return QLatin1Char('@') + QLatin1String(tag) + QLatin1Char(':') + payload;
}

QString compactJson(const QJsonArray &array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString compactJson(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Error malformed(const QString &tag) {
    return Error(DomainName, 1,
                 QStringLiteral("A stored value of type “%1” is malformed.").arg(tag));
}

} // namespace

bool DefaultsValueCoding::canEncode(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
        return true;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), canEncode);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), canEncode);
    }
    default:
        return false;
    }
}

QString DefaultsValueCoding::encode(const QVariant &value) {
    if (!canEncode(value)) {
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return tagged("bool", value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QMetaType::Int:
        return tagged("int", QString::number(value.toInt()));
    case QMetaType::UInt:
        return tagged("uint", QString::number(value.toUInt()));
    case QMetaType::Long:
        return tagged("long", QString::number(value.value<long>()));
    case QMetaType::ULong:
        return tagged("ulong", QString::number(value.value<ulong>()));
    case QMetaType::LongLong:
        return tagged("longlong", QString::number(value.toLongLong()));
    case QMetaType::ULongLong:
        return tagged("ulonglong", QString::number(value.toULongLong()));
    case QMetaType::Double:
        return tagged("double",
                      QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
    case QMetaType::Float:
        return tagged("float",
                      QString::number(value.toFloat(), 'g', QLocale::FloatingPointShortest));
    case QMetaType::QString:
        return tagged("string", value.toString());
    case QMetaType::QStringList:
        return tagged("stringlist", compactJson(QJsonArray::fromStringList(value.toStringList())));
    case QMetaType::QByteArray:
        return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime:
        return tagged("datetime", value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QVariantList: {
        QJsonArray array;
        const QVariantList list = value.toList();
        for (const QVariant &each : list) {
            array.append(encode(each));
        }
        return tagged("list", compactJson(array));
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            object.insert(it.key(), encode(it.value()));
        }
        return tagged("dict", compactJson(object));
    }
    default:
        return {};
    }
}

namespace {

template <typename Number>
QVariant parsedNumber(const QString &payload, Number (QString::*parse)(bool *, int) const) {
    bool ok = false;
    const Number number = (payload.*parse)(&ok, 10);
    return ok ? QVariant::fromValue(number) : QVariant();
}

QVariant parsedBool(const QString &payload) {
    if (payload == QLatin1String("true")) {
        return true;
    }
    if (payload == QLatin1String("false")) {
        return false;
    }
    return {};
}

QVariant parsedDouble(const QString &payload) {
    bool ok = false;
    const double number = payload.toDouble(&ok);
    return ok ? QVariant(number) : QVariant();
}

QVariant parsedFloat(const QString &payload) {
    bool ok = false;
    const float number = payload.toFloat(&ok);
    return ok ? QVariant(number) : QVariant();
}

QVariant parsedDateTime(const QString &payload) {
    const QDateTime date = QDateTime::fromString(payload, Qt::ISODateWithMs);
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant parsedData(const QString &payload) {
    const auto result =
        QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return result ? QVariant(*result) : QVariant();
}

bool parsedJson(const QString &payload, QJsonDocument *document) {
    QJsonParseError parseError;
    *document = QJsonDocument::fromJson(payload.toUtf8(), &parseError);
    return parseError.error == QJsonParseError::NoError;
}

QVariant parsedStringList(const QString &payload) {
    QJsonDocument document;
    if (!parsedJson(payload, &document) || !document.isArray()) {
        return {};
    }
    QStringList strings;
    const QJsonArray array = document.array();
    for (const QJsonValue &each : array) {
        if (!each.isString()) {
            return {};
        }
        strings.append(each.toString());
    }
    return strings;
}

QVariant parsedList(const QString &payload) {
    QJsonDocument document;
    if (!parsedJson(payload, &document) || !document.isArray()) {
        return {};
    }
    QVariantList list;
    const QJsonArray array = document.array();
    for (const QJsonValue &each : array) {
        const QVariant value =
            each.isString() ? DefaultsValueCoding::decode(each.toString()) : QVariant();
        if (!value.isValid()) {
            return {};
        }
        list.append(value);
    }
    return list;
}

QVariant parsedDictionary(const QString &payload) {
    QJsonDocument document;
    if (!parsedJson(payload, &document) || !document.isObject()) {
        return {};
    }
    QVariantMap map;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QVariant value =
            it.value().isString() ? DefaultsValueCoding::decode(it.value().toString()) : QVariant();
        if (!value.isValid()) {
            return {};
        }
        map.insert(it.key(), value);
    }
    return map;
}

} // namespace

QVariant DefaultsValueCoding::decode(const QString &text, Error *error) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (!text.startsWith(QLatin1Char('@')) || colon < 0) {
        return text;
    }
    const QString tag = text.mid(1, colon - 1);
    const QString payload = text.mid(colon + 1);
    QVariant value;
    if (tag == QLatin1String("string")) {
        return payload;
    } else if (tag == QLatin1String("bool")) {
        value = parsedBool(payload);
    } else if (tag == QLatin1String("int")) {
        value = parsedNumber<int>(payload, &QString::toInt);
    } else if (tag == QLatin1String("uint")) {
        value = parsedNumber<uint>(payload, &QString::toUInt);
    } else if (tag == QLatin1String("long")) {
        value = parsedNumber<long>(payload, &QString::toLong);
    } else if (tag == QLatin1String("ulong")) {
        value = parsedNumber<ulong>(payload, &QString::toULong);
    } else if (tag == QLatin1String("longlong")) {
        value = parsedNumber<qlonglong>(payload, &QString::toLongLong);
    } else if (tag == QLatin1String("ulonglong")) {
        value = parsedNumber<qulonglong>(payload, &QString::toULongLong);
    } else if (tag == QLatin1String("double")) {
        value = parsedDouble(payload);
    } else if (tag == QLatin1String("float")) {
        value = parsedFloat(payload);
    } else if (tag == QLatin1String("datetime")) {
        value = parsedDateTime(payload);
    } else if (tag == QLatin1String("data")) {
        value = parsedData(payload);
    } else if (tag == QLatin1String("stringlist")) {
        value = parsedStringList(payload);
    } else if (tag == QLatin1String("list")) {
        value = parsedList(payload);
    } else if (tag == QLatin1String("dict")) {
        value = parsedDictionary(payload);
    } else {
        return text;
    }
    if (!value.isValid()) {
        Error::assign(error, malformed(tag));
    }
    return value;
}

} // namespace platform
