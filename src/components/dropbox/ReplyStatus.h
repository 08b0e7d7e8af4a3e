#pragma once

#include "platform/Error.h"

#include <QByteArray>

class QNetworkReply;
class QNetworkRequest;

namespace dropbox::ReplyStatus {

// Seconds without any byte moving after which a request is given up.
constexpr int TransferTimeoutMs = 60'000;

// The settings every request of the client carries: the transfer timeout and no redirects
// followed (a redirect from the API is an unexpected reply, and must not carry the token on).
void prepare(QNetworkRequest *request);

int httpStatus(const QNetworkReply *reply);

// The request error of a finished reply, or a null error for a 2xx status received whole. The
// body is only used to describe a 400. A 409 is "unexpected" here: callers read it first.
platform::Error failure(const QNetworkReply *reply, const QByteArray &body);

} // namespace dropbox::ReplyStatus
