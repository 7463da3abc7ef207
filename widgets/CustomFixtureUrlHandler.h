#pragma once
// Receives the application's "customfixture" links (the fixture library views write them as
// "customfixture:///" followed by a custom fixture file's path) and opens the named file with the
// desktop's default application, as the same URL with the scheme "file".
//
// A link is a request from any text the program shows, so it is checked first: only an existing
// regular file inside one of the custom-fixture folders (compared by canonical path, so neither
// ".." nor a link leads out) is opened; anything else is refused and logged. Nothing is run
// through a shell.

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>

class CustomFixtureUrlHandler : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Scheme = "customfixture";

    // The one process-wide handler: made unless it exists, null before; destroyInstance deletes it.
    static void createInstance();
    static CustomFixtureUrlHandler* instance();
    static void destroyInstance();
    // Creates the instance and registers it as the desktop services' handler of the scheme.
    static void install();
    // Unregisters the scheme and destroys the instance.
    static void uninstall();

    // The folders whose files may be opened (with their subfolders). By default the user's
    // fixture folder: the documents location + "/" + the application name + "/Fixtures"; the
    // fixture library sets its own when it starts.
    void setCustomFixtureFolders(const QStringList& folders) { m_folders = folders; }
    const QStringList& customFixtureFolders() const { return m_folders; }
    static QStringList defaultCustomFixtureFolders();

    // What opens the checked "file" URL; by default QDesktopServices::openUrl.
    using Opener = std::function<void(const QUrl&)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // The "file" URL a link opens, or an empty URL when the link is refused.
    QUrl checkedFileUrl(const QUrl& url) const;

public slots:
    void openCustomFixtureFile(const QUrl& url);

private:
    CustomFixtureUrlHandler();
    ~CustomFixtureUrlHandler() override;

    QStringList m_folders;
    Opener m_opener;
};
