// The program's settings (QSettings) in a folder of the test's own, so that no test reads
// what another one (or the user) kept. Given a folder, it uses that one: two windows made
// one after the other with the same folder see what the first one kept.
#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace fretloom::test {

class PrivateSettings {
public:
    explicit PrivateSettings(const QString& folder = {})
        : folder_(folder.isEmpty() ? own_.path() : folder) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_);
    }
    ~PrivateSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    PrivateSettings(const PrivateSettings&) = delete;
    PrivateSettings& operator=(const PrivateSettings&) = delete;

    const QString& folder() const { return folder_; }

private:
    QTemporaryDir own_;
    QString folder_;
};

}  // namespace fretloom::test
