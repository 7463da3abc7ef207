#include "nimbet_core/SignalMapper.h"

SignalMapper::SignalMapper(QObject* parent)
    : QObject(parent)
{
}

void SignalMapper::setMapping(QObject* sender, const QVariant& value)
{
    m_mappings.emplace(sender, value);
    connect(sender, &QObject::destroyed, this, &SignalMapper::senderDestroyed);
}

void SignalMapper::removeMapping(QObject* sender)
{
    m_mappings.erase(sender);
}

void SignalMapper::map()
{
    map(sender());
}

void SignalMapper::map(QObject* sender)
{
    const auto it = m_mappings.find(sender);
    if (it != m_mappings.end())
        emit mapped(it->second);
}

void SignalMapper::senderDestroyed(QObject* sender)
{
    m_mappings.erase(sender);
}

ScopedConnection::ScopedConnection(const QMetaObject::Connection& connection)
    : m_connection(connection)
{
}

ScopedConnection::ScopedConnection(QMetaObject::Connection&& connection)
    : m_connection(std::move(connection))
{
}

ScopedConnection::ScopedConnection(ScopedConnection&& other) noexcept
    : m_connection(std::move(other.m_connection))
{
    other.m_connection = QMetaObject::Connection();
}

ScopedConnection::~ScopedConnection()
{
    disconnectHeld();
}

void ScopedConnection::disconnectHeld()
{
    if (m_connection)
        QObject::disconnect(m_connection);
}

ScopedConnection& ScopedConnection::operator=(const QMetaObject::Connection& connection)
{
    disconnectHeld();
    m_connection = connection;
    return *this;
}

ScopedConnection& ScopedConnection::operator=(QMetaObject::Connection&& connection)
{
    disconnectHeld();
    m_connection = std::move(connection);
    return *this;
}

ScopedConnection& ScopedConnection::operator=(ScopedConnection&& other) noexcept
{
    if (this != &other) {
        disconnectHeld();
        m_connection = std::move(other.m_connection);
        other.m_connection = QMetaObject::Connection();
    }
    return *this;
}
