#pragma once
// SignalMapper: many senders connect to map(); the mapper re-emits mapped() with the value
// registered for the sender. ScopedConnection: owns one connection and disconnects it when it
// is replaced or destroyed.

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <map>

class SignalMapper : public QObject {
    Q_OBJECT
public:
    explicit SignalMapper(QObject* parent = nullptr);

    // Keeps an existing mapping of the sender; the mapping goes when the sender is destroyed.
    void setMapping(QObject* sender, const QVariant& value);
    void removeMapping(QObject* sender);

signals:
    void mapped(const QVariant& data);

public slots:
    void map();
    void map(QObject* sender);

private slots:
    void senderDestroyed(QObject* sender);

private:
    std::map<QObject*, QVariant> m_mappings;
};

class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(const QMetaObject::Connection& connection);
    ScopedConnection(QMetaObject::Connection&& connection);
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection(ScopedConnection&& other) noexcept;
    ~ScopedConnection();

    ScopedConnection& operator=(const QMetaObject::Connection& connection);
    ScopedConnection& operator=(QMetaObject::Connection&& connection);
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ScopedConnection& operator=(ScopedConnection&& other) noexcept;

    const QMetaObject::Connection& connection() const { return m_connection; }
    explicit operator bool() const { return bool(m_connection); }

private:
    void disconnectHeld();

    QMetaObject::Connection m_connection;
};
