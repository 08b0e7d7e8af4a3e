#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// One thing a launch asks of the application: a URL to open, a file to hand over, or a user
// activity to continue.
struct LaunchRequest {
    enum class Kind { URL, File, Activity };

    Kind kind = Kind::URL;
    QUrl url;             // Kind::URL
    QString filePath;     // Kind::File: absolute and clean
    QString activityType; // Kind::Activity
};

// The command line of a launch, taken apart strictly:
//   kelvora [--activity TYPE | --activity=TYPE]... [--] [URL | FILE]...
// An operand that begins with a URL scheme ("name:") is a URL (a "file:" URL names a local file);
// any other operand is a file path, relative ones resolved against the launch's working folder.
// Whatever cannot be understood is reported and left out; the rest still counts.
class LaunchArguments {
public:
    static constexpr int MaximumArgumentLength = 64 * 1024;

    struct Result {
        QList<LaunchRequest> requests;
        QStringList errors;
    };

    static Result parse(const QStringList &arguments, const QString &workingDirectory);

    // An activity type: letters, digits, ".", "-" and "_", at most 200 characters.
    static bool isValidActivityType(const QString &type);

private:
    static bool addOperand(const QString &operand, const QString &workingDirectory, Result &result);
};

} // namespace platform
