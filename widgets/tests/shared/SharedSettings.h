#pragma once
// Version-scoped settings in a private ini file, so that tests never touch the user's settings
// or each other's.

#include "nimbet_core/VersionedSettings.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace SharedWidgetsTest {

inline std::unique_ptr<VersionedSettings> settingsIn(const QTemporaryDir& dir, const QString& version)
{
    return std::make_unique<VersionedSettings>(
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat), version);
}

} // namespace SharedWidgetsTest
