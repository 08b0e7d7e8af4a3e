#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace platform {

// Settings and remembered state, kept in an INI file in the sandbox. Registered values are
// fallbacks for keys that were never set; they are never written to the file. Every value read
// back has the type it was written with (bool, integer, double, string, string list, data, map;
// see DefaultsValueCoding.h for the stored form). Changes are written to the file on the next turn
// of the event loop, or at once by synchronize(); those of standard() also when the application
// quits. Safe to use from several threads.
//
// A file that cannot be read whole (garbled bytes, a broken line: DamagedFile) gives only the
// entries Kelvora wrote in it; a copy of it is kept under a dated name, reported for the
// application to tell, and only then is the file written anew. Nothing else of it is taken, so
// nothing unreadable reaches the settings mirror.
//
// Colours are stored as text, "#AARRGGBB" (platform/gui/DefaultsColor.h gives the typed access).
class UserDefaults : public QObject {
    Q_OBJECT

public:
    // The application's defaults, in Sandbox::preferencesPath(). Re-created when the sandbox
    // changes ($KELVORA_HOME), so each test case starts from its own file.
    static UserDefaults &standard();

    explicit UserDefaults(const QString &filePath, QObject *parent = nullptr);
    ~UserDefaults() override;

    QString filePath() const;
    // Where standard() keeps its file for the current sandbox.
    static QString standardFilePath();

    void registerDefaults(const QVariantMap &values);
    QVariantMap registeredDefaults() const;

    // The stored value, else the registered one, else an invalid QVariant.
    QVariant object(const QString &key) const;
    bool hasStoredValue(const QString &key) const;

    // Typed reads; a missing value or one of an unrelated type reads as false, 0, or empty.
    // Numbers convert to each other (a fraction is truncated towards zero, clamped to the range of
    // qint64; NaN reads as 0), text such as "YES", "true" or "12.5" to bools and numbers, numbers
    // to text; a list of strings reads as a string list.
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    QStringList stringListForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;

    // An invalid value removes the key; a value of a type that cannot be stored (see
    // DefaultsValueCoding::canEncode) is refused with a warning.
    void setObject(const QString &key, const QVariant &value);
    void setBool(const QString &key, bool value) { setObject(key, value); }
    void setInteger(const QString &key, qint64 value) { setObject(key, value); }
    void setDouble(const QString &key, double value) { setObject(key, value); }
    void setString(const QString &key, const QString &value) { setObject(key, value); }
    void setStringList(const QString &key, const QStringList &value) { setObject(key, value); }
    void setData(const QString &key, const QByteArray &value) { setObject(key, value); }
    void setDictionary(const QString &key, const QVariantMap &value) { setObject(key, value); }
    void removeObject(const QString &key);

    // Every stored key and value (not the registered ones).
    QVariantMap dictionaryRepresentation() const;

    // Writes pending changes to disk and reads changes made by others. False when the file could
    // not be written; the changes stay pending and are tried again.
    bool synchronize();

Q_SIGNALS:
    // A stored value changed: set or removed through this object (only when the value really
    // changes), or found changed on disk by another writer.
    void valueChanged(const QString &key);

private:
    struct StandardInstances;

    void scheduleFlush();
    bool flush();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
