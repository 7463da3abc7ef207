#pragma once
// What the tests of the shared widgets share: preferences in a temporary store installed as the
// application's, and the theme search path on the compiled-in dark tree.

#include "appengine/BrevixPreferences.h"
#include "appengine/CredentialStore.h"
#include "widgets/ApplicationPreferences.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace SharedWidgetsTest {

class TemporaryPreferences {
public:
    TemporaryPreferences() { reopen(); }
    ~TemporaryPreferences() { setApplicationPreferences(nullptr); }

    // A new preferences object on the same file, as at the next start of the program.
    void reopen()
    {
        setApplicationPreferences(nullptr);
        preferences.reset();
        auto store = std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        preferences = std::make_unique<BrevixPreferences>(std::move(store), QStringLiteral("0.1.0"),
                                                          std::make_shared<MemoryCredentialStore>());
        setApplicationPreferences(preferences.get());
    }

    QTemporaryDir dir;
    std::unique_ptr<BrevixPreferences> preferences;
};

inline void useDarkTheme()
{
    QDir::setSearchPaths(QStringLiteral("vlmr"), {QStringLiteral(":/dark"), QStringLiteral(":/")});
}

} // namespace SharedWidgetsTest
