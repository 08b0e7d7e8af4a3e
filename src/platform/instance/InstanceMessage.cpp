#include "platform/instance/InstanceMessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace platform {

const QString InstanceMessage::ErrorDomain = QStringLiteral("KelvoraInstanceErrorDomain");

namespace {

constexpr int HeaderSize = 4;

const QString VersionKey = QStringLiteral("version");
const QString WorkingDirectoryKey = QStringLiteral("workingDirectory");
const QString ArgumentsKey = QStringLiteral("arguments");
const QString HandledKey = QStringLiteral("handled");
const QString ErrorsKey = QStringLiteral("errors");

bool refuse(Error *error, const char *why) {
    Error::assign(error, Error(InstanceMessage::ErrorDomain, 1,
                               QCoreApplication::translate("InstanceMessage", why)));
    return false;
}

bool parseObject(const QByteArray &payload, QJsonObject *object, Error *error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return refuse(error, "The message from the other launch is not valid.");
    *object = document.object();
    if (object->value(VersionKey).toInt(-1) != InstanceMessage::Version)
        return refuse(error, "The other launch speaks another version of the message format.");
    return true;
}

} // namespace

QByteArray InstanceMessage::frame(const QByteArray &payload) {
    QByteArray framed(HeaderSize, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), framed.data());
    return framed + payload;
}

InstanceMessage::FrameStatus InstanceMessage::takeFrame(QByteArray &buffer, QByteArray *payload) {
    if (buffer.size() < HeaderSize)
        return FrameStatus::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > MaximumFrameSize)
        return FrameStatus::Malformed;
    if (buffer.size() < HeaderSize + qsizetype(length))
        return FrameStatus::Incomplete;
    *payload = buffer.mid(HeaderSize, length);
    buffer.remove(0, HeaderSize + length);
    return FrameStatus::Complete;
}

bool InstanceMessage::stringList(const QJsonValue &value, int maximum, QStringList *list) {
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    if (array.size() > maximum)
        return false;
    list->clear();
    for (const QJsonValue &entry : array) {
        if (!entry.isString())
            return false;
        list->append(entry.toString());
    }
    return true;
}

QByteArray InstanceMessage::encodeLaunch(const LaunchMessage &message) {
    QJsonObject object;
    object.insert(VersionKey, Version);
    object.insert(WorkingDirectoryKey, message.workingDirectory);
    object.insert(ArgumentsKey, QJsonArray::fromStringList(message.arguments));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool InstanceMessage::decodeLaunch(const QByteArray &payload, LaunchMessage *message,
                                   Error *error) {
    QJsonObject object;
    if (!parseObject(payload, &object, error))
        return false;
    const QJsonValue folder = object.value(WorkingDirectoryKey);
    if (!folder.isString() ||
        (!folder.toString().isEmpty() && QDir::isRelativePath(folder.toString())))
        return refuse(error, "The other launch sent no usable working folder.");
    LaunchMessage decoded;
    decoded.workingDirectory = folder.toString();
    if (!stringList(object.value(ArgumentsKey), MaximumArguments, &decoded.arguments))
        return refuse(error, "The other launch sent arguments that are not a list of texts.");
    *message = decoded;
    return true;
}

QByteArray InstanceMessage::encodeReply(const LaunchReply &reply) {
    QJsonObject object;
    object.insert(VersionKey, Version);
    object.insert(HandledKey, reply.handled);
    object.insert(ErrorsKey, QJsonArray::fromStringList(reply.errors));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool InstanceMessage::decodeReply(const QByteArray &payload, LaunchReply *reply, Error *error) {
    QJsonObject object;
    if (!parseObject(payload, &object, error))
        return false;
    LaunchReply decoded;
    if (!object.value(HandledKey).isBool() ||
        !stringList(object.value(ErrorsKey), MaximumArguments * 4, &decoded.errors))
        return refuse(error, "The running Kelvora sent an answer that is not valid.");
    decoded.handled = object.value(HandledKey).toBool();
    *reply = decoded;
    return true;
}

} // namespace platform
