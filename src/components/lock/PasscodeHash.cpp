#include "components/lock/PasscodeHash.h"

#include <QByteArray>

#include <sodium.h>

namespace lock::PasscodeHash {

namespace {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The passcode's UTF-8 bytes, wiped when they go out of scope.
class SecretBytes {
public:
    explicit SecretBytes(const QString &text)
        : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;

    const char *data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

QString hash(const QString &passcode, platform::Error *error) {
    if (!sodiumReady()) {
        if (error)
            *error = platform::Error(PasscodeHashErrorDomain, 1,
                                     QStringLiteral("The password hashing library did not start."));
        return {};
    }
    const SecretBytes secret(passcode);
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        if (error)
            *error = platform::Error(PasscodeHashErrorDomain, 2,
                                     QStringLiteral("Not enough memory to hash the passcode."));
        return {};
    }
    return QString::fromLatin1(out);
}

bool looksLikeHash(const QString &text) {
    return text.startsWith(QLatin1String(crypto_pwhash_STRPREFIX)) &&
           text.size() < int(crypto_pwhash_STRBYTES);
}

bool verify(const QString &storedHash, const QString &passcode) {
    if (!sodiumReady() || !looksLikeHash(storedHash))
        return false;
    const QByteArray stored = storedHash.toLatin1();
    const SecretBytes secret(passcode);
    return crypto_pwhash_str_verify(stored.constData(), secret.data(), secret.size()) == 0;
}

} // namespace lock::PasscodeHash
