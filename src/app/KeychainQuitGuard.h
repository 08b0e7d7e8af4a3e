#pragma once

namespace platform {
class Application;
}

// Quitting while the keychain keeps writes it could not take yet (its keyring locked, or not
// running): the window quit from says once what is not stored, and offers to unlock the keyring,
// after which Kelvora quits as soon as they are stored, or to quit anyway at once; Cancel (Return
// and Escape) keeps Kelvora running. What is not stored when Kelvora quits anyway is stored
// nowhere, never in the clear, and is asked for again where it is needed (a passcode is set
// again, Dropbox is linked again).
namespace KeychainQuitGuard {

void install(platform::Application &application);

} // namespace KeychainQuitGuard
