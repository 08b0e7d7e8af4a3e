#include "components/lock/LockComponent.h"

#include "components/lock/ConfirmPasscodeViewController.h"
#include "components/lock/CreatePasscodeViewController.h"
#include "components/lock/LockSplashViewController.h"
#include "components/lock/PasscodeHash.h"
#include "platform/Device.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NavigationController.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace lock {

const QString LockComponent::UseBiometricsDefaultsKey =
    QStringLiteral("LockComponentUseBiometricsDefaultsKey");

LockComponent &LockComponent::shared() {
    static LockComponent *instance = new LockComponent();
    return *instance;
}

bool LockComponent::canUseBiometrics() {
    return platform::Device::biometrics() != platform::Device::Biometrics::None;
}

bool LockComponent::useBiometrics() {
    return platform::UserDefaults::standard().boolForKey(UseBiometricsDefaultsKey);
}

void LockComponent::setUseBiometrics(bool use) {
    platform::UserDefaults::standard().setBool(UseBiometricsDefaultsKey, use);
}

void LockComponent::configure(const LockConfiguration &configuration) {
    m_configuration = configuration;
}

bool LockComponent::isConfigured() const {
    return !m_configuration.keychainService.isEmpty() && !m_configuration.keychainAccount.isEmpty();
}

platform::Keychain &LockComponent::keychain() const {
    return m_keychain ? *m_keychain : platform::Keychain::standard();
}

StoredPasscode LockComponent::readPasscode() const {
    m_lastRead = isConfigured() ? StoredPasscode::read(keychain(), m_configuration.keychainService,
                                                       m_configuration.keychainAccount)
                                : StoredPasscode();
    return m_lastRead;
}

bool LockComponent::isPasscodeSet() const {
    return readPasscode().locks();
}

bool LockComponent::deletePasscode(platform::Error *error) {
    if (!isConfigured())
        return true;
    const bool deleted = keychain().deletePassword(m_configuration.keychainService,
                                                   m_configuration.keychainAccount, error);
    if (deleted) {
        m_failedAttempts = 0;
        if (const std::optional<WrongPasscodeCount> count = wrongPasscodes())
            count->clear();
        Q_EMIT passcodeChanged();
    }
    return deleted;
}

bool LockComponent::setPasscode(const QString &passcode, platform::Error *error) {
    if (!isConfigured()) {
        if (error)
            *error = platform::Error(PasscodeHashErrorDomain, 3,
                                     QStringLiteral("The lock is not configured."));
        return false;
    }
    m_storingHash.clear();
    const QString hashed = PasscodeHash::hash(passcode, error);
    if (hashed.isNull())
        return false;
    platform::Keychain &keychain = this->keychain();
    if (!keychain.setPassword(m_configuration.keychainService, m_configuration.keychainAccount,
                              hashed, error))
        return false;
    if (keychain.isPending(m_configuration.keychainService, m_configuration.keychainAccount)) {
        m_storingHash = hashed;
        platform::Error::assign(error, StoredPasscode::notStoredYet(keychain.whyPending()));
        return false;
    }
    return readBack(hashed, error);
}

bool LockComponent::isStoringPasscode() const {
    return !m_storingHash.isEmpty() &&
           keychain().isPending(m_configuration.keychainService, m_configuration.keychainAccount);
}

std::optional<bool> LockComponent::storingEnded(platform::Error *error) {
    if (m_storingHash.isEmpty())
        return false;
    if (isStoringPasscode())
        return std::nullopt;
    return readBack(std::exchange(m_storingHash, QString()), error);
}

bool LockComponent::readBack(const QString &hashed, platform::Error *error) {
    platform::Error readError;
    if (keychain().password(m_configuration.keychainService, m_configuration.keychainAccount,
                            &readError) != hashed) {
        platform::Error::assign(
            error, readError ? readError
                             : platform::Error(PasscodeHashErrorDomain, 4,
                                               tr("The keychain did not keep the passcode.")));
        return false;
    }
    m_failedAttempts = 0;
    if (const std::optional<WrongPasscodeCount> count = wrongPasscodes())
        count->clear();
    Q_EMIT passcodeChanged();
    return true;
}

std::optional<WrongPasscodeCount> LockComponent::wrongPasscodes() const {
    if (!isConfigured() || m_configuration.attemptsKeychainAccount.isEmpty())
        return std::nullopt;
    return WrongPasscodeCount(keychain(), m_configuration.keychainService,
                              m_configuration.attemptsKeychainAccount);
}

qint64 LockComponent::retryWaitMs() const {
    const std::optional<WrongPasscodeCount> count = wrongPasscodes();
    return count ? count->retryWaitMs() : 0;
}

bool LockComponent::attemptsExhausted() const {
    return m_configuration.passcodeAttemptLimit > 0 &&
           m_failedAttempts >= m_configuration.passcodeAttemptLimit;
}

LockComponent::PasscodeCheck LockComponent::checkPasscode(const QString &passcode) {
    if (attemptsExhausted())
        return PasscodeCheck::LimitReached;
    if (retryWaitMs() > 0)
        return PasscodeCheck::MustWait;
    const StoredPasscode stored = readPasscode();
    if (stored.isUnreadable())
        return PasscodeCheck::CannotCheck;
    if (stored.state == StoredPasscode::State::None)
        return PasscodeCheck::NoPasscode;
    const std::optional<WrongPasscodeCount> count = wrongPasscodes();
    if (PasscodeHash::verify(stored.hash, passcode)) {
        m_failedAttempts = 0;
        if (count)
            count->clear();
        return PasscodeCheck::Accepted;
    }
    ++m_failedAttempts;
    if (count)
        count->addFailure();
    return attemptsExhausted() ? PasscodeCheck::LimitReached : PasscodeCheck::Rejected;
}

void LockComponent::setBiometricEvaluator(BiometricEvaluator evaluator) {
    m_biometricEvaluator = std::move(evaluator);
}

void LockComponent::evaluateBiometrics(BiometricReply reply) {
    if (!reply)
        return;
    if (!canUseBiometrics() || !m_biometricEvaluator) {
        QTimer::singleShot(0, this, [reply]() { reply(false); });
        return;
    }
    auto answered = std::make_shared<bool>(false);
    QPointer<LockComponent> guard(this);
    m_biometricEvaluator(m_configuration.reason, [guard, reply, answered](bool success) {
        if (*answered || !guard)
            return;
        *answered = true;
        QTimer::singleShot(0, guard.data(), [reply, success]() { reply(success); });
    });
}

platform::NavigationController *LockComponent::createPasscodeViewController() {
    return new platform::NavigationController(new CreatePasscodeViewController(*this));
}

platform::NavigationController *
LockComponent::confirmPasscodeViewController(std::function<void()> onConfirmed) {
    return new platform::NavigationController(
        new ConfirmPasscodeViewController(*this, std::move(onConfirmed)));
}

LockSplashViewController *LockComponent::makeSplashViewController() const {
    return m_configuration.makeSplashViewController ? m_configuration.makeSplashViewController()
                                                    : nullptr;
}

} // namespace lock
