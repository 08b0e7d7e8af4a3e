#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace platform {

class UserDefaults;

// A mirror of the user defaults in a JSON file of a shared folder ($KELVORA_CLOUD_DIR, else a
// folder in the sandbox). Once registered, changes made to the file from outside are noticed
// with a file watcher and copied into the defaults; synchronize() writes the defaults out and
// flushes both.
class CloudKeyValueStore : public QObject {
    Q_OBJECT

public:
    static CloudKeyValueStore &shared();

    explicit CloudKeyValueStore(UserDefaults &defaults, const QString &folderPath,
                                QObject *parent = nullptr);
    ~CloudKeyValueStore() override;

    QString filePath() const;
    bool isRegistered() const;

    // Starts mirroring: reads the file once, then watches it.
    void registerMirror();
    bool synchronize();

Q_SIGNALS:
    // Keys copied into the defaults from an outside change of the file.
    void changedExternally(const QStringList &keys);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
