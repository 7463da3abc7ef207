#include "appengine/CloudConnection.h"

CloudConnection::CloudConnection(QObject* parent) : QObject(parent) {}

CloudConnection::~CloudConnection() = default;

void CloudConnection::setLoginToken(const QString& token)
{
    if (token == m_loginToken)
        return;
    const bool wasLoggedIn = isLoggedIn();
    m_loginToken = token;
    // A new token for a session already logged in changes nothing anyone watches.
    if (wasLoggedIn != isLoggedIn())
        announce();
}

void CloudConnection::setSiteId(const QString& siteId)
{
    if (siteId == m_siteId)
        return;
    m_siteId = siteId;
    announce();
}

void CloudConnection::announce()
{
    emit connectedChanged(isLoggedIn());
    emit connectedToSiteChanged(isLoggedIn() && hasSite());
}
