#pragma once
// The one way the application's commands and operations ask or tell the user something: message
// boxes and message lists on the active window. The application uses the default (Qt message
// boxes; the log when there is no GUI); tests install their own to answer and record.

#include <QtCore/QString>
#include <QtCore/QStringList>

class UserPrompts {
public:
    virtual ~UserPrompts();

    // An information box with the single button Ok.
    virtual void information(const QString& title, const QString& text) = 0;
    // A critical box with the single button Ok.
    virtual void critical(const QString& title, const QString& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool question(const QString& title, const QString& text) = 0;
    // A modal list of messages (such as a package's check messages) under a title; the name
    // identifies the dialog (its remembered geometry).
    virtual void messageList(const QString& dialogName, const QString& title, const QStringList& messages) = 0;

    // The installed prompts, else the default.
    static UserPrompts& current();
    // Installs prompts (not owned); null restores the default.
    static void install(UserPrompts* prompts);
};

// Installs prompts for the lifetime of the scope.
class ScopedUserPrompts {
public:
    explicit ScopedUserPrompts(UserPrompts* prompts) { UserPrompts::install(prompts); }
    ~ScopedUserPrompts() { UserPrompts::install(nullptr); }
    ScopedUserPrompts(const ScopedUserPrompts&) = delete;
    ScopedUserPrompts& operator=(const ScopedUserPrompts&) = delete;
};
