#pragma once
// Shows every message of a long operation in a modal message box of its own: a fixed title and
// headline chosen by whoever created the handler, and the message as the detail text.

#include "nimbet_core/MessageHandler.h"

#include <QtCore/QString>

class MessageBoxMessageHandler : public MessageHandler {
public:
    MessageBoxMessageHandler(QString title, QString text);
    ~MessageBoxMessageHandler() override = default;

    // Opens the box over the active window (or without a parent) and waits until it is closed.
    void handleStringMessage(const QString& message) override;

    const QString& title() const { return m_title; }
    const QString& text() const { return m_text; }

private:
    QString m_title;
    QString m_text;
};
