#pragma once

#include "components/lock/PasscodeAttempts.h"
#include "components/lock/StoredPasscode.h"
#include "platform/Error.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class Keychain;
class NavigationController;
} // namespace platform

namespace lock {

class LockSplashViewController;

// How a lock was opened.
enum class UnlockKind { Biometrics = 1, Passcode = 2 };

struct LockConfiguration {
    QString keychainService;
    QString keychainAccount;
    // The item of keychainService that counts the wrong passcodes (see WrongPasscodeCount); empty:
    // no wait between attempts.
    QString attemptsKeychainAccount;
    // Shown with the biometrics prompt.
    QString reason;
    // Wrong passcodes allowed before the splash screen gives up (0: no limit).
    int passcodeAttemptLimit = 0;
    // Makes the splash screen shown while the application is locked.
    std::function<LockSplashViewController *()> makeSplashViewController;
};

// The passcode and biometric lock: keeps its passcode (hashed) in the keychain under the service
// and account it is configured with, counts wrong passcodes against the attempt limit and, in the
// keychain, for the growing wait between attempts that every lock of that passcode shares, keeps
// the use-biometrics switch, and hands out its create-passcode screen and the program's splash
// screen.
//
// The desktop has no biometric sensor: biometrics can be used only where platform::Device reports
// them, and then only through an evaluator that a biometric service installs; without one every
// biometric request fails and the splash screen falls back to the passcode.
class LockComponent : public QObject {
    Q_OBJECT

public:
    // CannotCheck: the passcode cannot be read now (lastRead() says why); NoPasscode: none is
    // stored; MustWait: after too many wrong ones the next may not come yet (retryWaitMs()), and
    // what was typed was not checked. None of them counts against the limit.
    enum class PasscodeCheck {
        Accepted,
        Rejected,
        LimitReached,
        CannotCheck,
        NoPasscode,
        MustWait
    };
    using BiometricReply = std::function<void(bool success)>;
    using BiometricEvaluator = std::function<void(const QString &reason, BiometricReply reply)>;

    static LockComponent &shared();

    // Whether biometrics can be used on this machine.
    static bool canUseBiometrics();

    // The use-biometrics switch (stored in the user defaults under UseBiometricsDefaultsKey).
    static bool useBiometrics();
    static void setUseBiometrics(bool use);
    static const QString UseBiometricsDefaultsKey;

    void configure(const LockConfiguration &configuration);
    const LockConfiguration &configuration() const { return m_configuration; }
    bool isConfigured() const;

    // Whether a passcode is stored, or may be and cannot be read now (read from the keychain at
    // each call; it fails closed).
    bool isPasscodeSet() const;
    // What the last read found.
    const StoredPasscode &lastRead() const { return m_lastRead; }
    bool deletePasscode(platform::Error *error = nullptr);
    // Stores passcode's hash in place of any earlier passcode and reads it back: false, with
    // error, when it was not kept as written. A keyring that cannot take it now (locked, not
    // running yet) keeps it until it can: then false too, with error saying so, and
    // isStoringPasscode() answers true until the keychain has written it; storingEnded() then
    // reads it back. Until then the passcode is not told as set.
    bool setPasscode(const QString &passcode, platform::Error *error = nullptr);
    bool isStoringPasscode() const;
    // Once a passcode kept for the keyring no longer waits: whether it was stored and read back.
    // Nullopt while it still waits.
    std::optional<bool> storingEnded(platform::Error *error = nullptr);

    // Checks a typed passcode. A wrong one counts against the attempt limit and towards the wait
    // before the next; once the limit is used up every check answers LimitReached, whatever is
    // typed. A right one resets both counts.
    PasscodeCheck checkPasscode(const QString &passcode);
    int failedAttempts() const { return m_failedAttempts; }
    bool attemptsExhausted() const;
    // How long the next passcode has to wait, in milliseconds (0: it may come now).
    qint64 retryWaitMs() const;

    void setBiometricEvaluator(BiometricEvaluator evaluator);
    // The keychain the passcode is kept in (null: the standard one).
    void setKeychainForTesting(platform::Keychain *keychain) { m_keychain = keychain; }
    // Asks for biometrics with the configured reason; reply runs on the main thread, once.
    void evaluateBiometrics(BiometricReply reply);

    // The create-passcode screen inside a navigation controller of its own, ready to present.
    platform::NavigationController *createPasscodeViewController();
    // A screen that asks for the current passcode inside a navigation controller of its own, ready
    // to present; onConfirmed runs once the right one is typed.
    platform::NavigationController *
    confirmPasscodeViewController(std::function<void()> onConfirmed);
    // A new splash screen of the configured kind (null when none is configured).
    LockSplashViewController *makeSplashViewController() const;

Q_SIGNALS:
    void passcodeChanged();

private:
    LockComponent() = default;

    platform::Keychain &keychain() const;
    StoredPasscode readPasscode() const;
    bool readBack(const QString &hashed, platform::Error *error);
    // Null when no item counts the wrong passcodes.
    std::optional<WrongPasscodeCount> wrongPasscodes() const;

    LockConfiguration m_configuration;
    mutable StoredPasscode m_lastRead;
    // The hash of a passcode the keychain keeps until the keyring can take it.
    QString m_storingHash;
    BiometricEvaluator m_biometricEvaluator;
    int m_failedAttempts = 0;
    platform::Keychain *m_keychain = nullptr;
};

} // namespace lock
