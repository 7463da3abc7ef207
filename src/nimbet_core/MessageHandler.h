#pragma once
// Sinks of user-visible messages.

#include <QtCore/QString>

class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    virtual void handleStringMessage(const QString& text) = 0;
    // The default hands the text alone to handleStringMessage.
    virtual void handleCaptionedMessage(const QString& caption, const QString& text)
    {
        (void)caption;
        handleStringMessage(text);
    }
};

// Turns user-visible messages into log messages of one fixed priority.
class LoggingMessageHandler : public MessageHandler {
public:
    explicit LoggingMessageHandler(unsigned int priority) : m_priority(priority) {}
    ~LoggingMessageHandler() override = default;

    // Logs the text (local 8-bit encoding) verbatim, newline appended.
    void handleStringMessage(const QString& text) override;
    // Logs "[caption] text".
    void handleCaptionedMessage(const QString& caption, const QString& text) override;

    unsigned int priority() const { return m_priority; }

private:
    unsigned int m_priority;
};
