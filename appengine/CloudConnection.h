#pragma once
// The connection to the cloud service of the project's remote site, as far as the rest of the
// program watches it: a login token (logged in while it is not empty) and the remote site's id
// (the project has a site while it is not empty). The REST client that obtains the token and
// talks to the service fills these through the setters.

#include <QtCore/QObject>
#include <QtCore/QString>

class CloudConnection : public QObject {
    Q_OBJECT
public:
    explicit CloudConnection(QObject* parent = nullptr);
    ~CloudConnection() override;

    bool isLoggedIn() const { return !m_loginToken.isEmpty(); }
    bool hasSite() const { return !m_siteId.isEmpty(); }
    const QString& siteId() const { return m_siteId; }

    // The token is a secret: it is held for the requests and never logged or shown.
    void setLoginToken(const QString& token);
    void logout() { setLoginToken(QString()); }
    void setSiteId(const QString& siteId);

signals:
    // Both are emitted whenever the login state or the site changes: connectedChanged with
    // whether the user is logged in, connectedToSiteChanged with whether the user is logged in
    // and a site is set.
    void connectedChanged(bool loggedIn);
    void connectedToSiteChanged(bool connectedToSite);

private:
    void announce();

    QString m_loginToken;
    QString m_siteId;
};
