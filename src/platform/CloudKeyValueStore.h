#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace platform {

class UserDefaults;

// A mirror of the user defaults in a JSON file of a shared folder ($KELVORA_CLOUD_DIR, else a
// folder in the sandbox): one member per key, each value in the typed text form of
// DefaultsValueCoding. Once registered, changes made to the file from outside are noticed with a
// file watcher and copied into the defaults (keys removed from the file are removed from the
// defaults); changes of the defaults are written to the file shortly after they happen, and
// synchronize() writes the defaults out and flushes both at once.
//
// A key changed here and not yet written keeps its local value when the file changes at the same
// time; it is written out next. Keys kept local (setLocalKeys) belong to this machine alone: they
// are never written to the file, and what the file says of them is never taken. A file that cannot
// be read as a mirror gives nothing; it is set aside under a dated name (DamagedFile, which never
// replaces an earlier one and tells the application) and the defaults are written out anew.
class CloudKeyValueStore : public QObject {
    Q_OBJECT

public:
    // The mirror of UserDefaults::standard(); re-created when the sandbox changes.
    static CloudKeyValueStore &shared();
    static QString defaultFolderPath();

    explicit CloudKeyValueStore(UserDefaults &defaults, const QString &folderPath,
                                QObject *parent = nullptr);
    ~CloudKeyValueStore() override;

    QString filePath() const;
    bool isRegistered() const;

    // The keys that never travel through the mirror, either way.
    void setLocalKeys(const QStringList &keys);

    // Starts mirroring: reads the file once, then watches it.
    void registerMirror();
    bool synchronize();

Q_SIGNALS:
    // Keys copied into the defaults from an outside change of the file.
    void changedExternally(const QStringList &keys);

private:
    void detach();
    void watch();
    void defaultsChanged(const QString &key);
    void importOutsideChanges();
    bool writeFile();
    void loadLastKnown();
    void rememberLastKnown(const QVariantMap &values);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
