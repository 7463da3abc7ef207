#pragma once
// The rules behind the credential editors. Each validator owns the typed texts and publishes a set
// of flags. Until the first validation only "has text" follows the typing and no error shows; the
// first validation arms the checks, and from then on every change is validated again at once.

#include <QtCore/QFlags>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class NodeUserEditor;

class PasswordEditValidator : public QObject {
    Q_OBJECT
public:
    enum Flag {
        HasText = 1,
        Validated = 2,
        MeetsRequirement = 4,
        Matches = 8,
    };
    Q_DECLARE_FLAGS(Flags, Flag)
    Q_FLAG(Flags)

    // Decides whether a password is acceptable and describes the requirement.
    class Delegate {
    public:
        virtual ~Delegate();
        virtual bool isValid(const QString& password) const = 0;
        virtual QString requirementsText() const = 0;
    };
    // The controller password rule: at least 6 characters (UTF-16 code units).
    class DefaultDelegate : public Delegate {
    public:
        bool isValid(const QString& password) const override;
        QString requirementsText() const override;
    };

    explicit PasswordEditValidator(QObject* parent = nullptr);
    PasswordEditValidator(std::shared_ptr<Delegate> rule, QObject* parent = nullptr);
    ~PasswordEditValidator() override;

    // The flags are not recomputed until the next change or validation. A null rule keeps the
    // present one.
    void setDelegate(std::shared_ptr<Delegate> rule);

    Flags flags() const { return m_flags; }
    const QString& password() const { return m_password; }
    const QString& confirmation() const { return m_confirmation; }
    // Validated, meets the requirement and matches.
    bool isAcceptable() const;
    QString requirementsText() const;

public slots:
    void setPassword(const QString& password);
    void setConfirmation(const QString& confirmation);
    // The first check; nothing once validated.
    void validate();
    // Empties both texts and every flag.
    void reset();

signals:
    void flagsChanged(PasswordEditValidator::Flags flags);

private:
    void check();

    std::shared_ptr<Delegate> m_rule;
    QString m_password;
    QString m_confirmation;
    Flags m_flags;
};

// A user name of a controller account: not empty, at most 28 bytes in UTF-8, and not the name of
// another account of the node (the name the account had when editing began is always available).
class UsernameEditValidator : public QObject {
    Q_OBJECT
public:
    enum Flag {
        NotEmpty = 1,
        Validated = 2,
        ValidFormat = 4,
        Available = 8,
    };
    Q_DECLARE_FLAGS(Flags, Flag)
    Q_FLAG(Flags)

    // The editor gives the node whose accounts are asked; not owned, may go away first (a node
    // nobody knows has no accounts).
    explicit UsernameEditValidator(NodeUserEditor* editor, QObject* parent = nullptr);
    ~UsernameEditValidator() override;

    Flags flags() const { return m_flags; }
    const QString& text() const { return m_text; }
    const QString& initialName() const { return m_initialName; }
    bool needsValidation() const { return !m_flags.testFlag(Validated); }
    // Validated, valid format and available.
    bool isValid() const;

    // Validates the text and returns the flags, emitting nothing.
    Flags validate();

public slots:
    // Starts an edit of the account of that name (empty for a new account): not validated.
    void reset(const QString& name);
    void setText(const QString& text);
    // Validates and emits when not validated yet.
    void validateIfNeeded();

signals:
    void flagsChanged(UsernameEditValidator::Flags flags);

private:
    bool isNameUsed(const QString& name) const;

    QPointer<NodeUserEditor> m_editor;
    QString m_text;
    QString m_initialName;
    Flags m_flags;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PasswordEditValidator::Flags)
Q_DECLARE_OPERATORS_FOR_FLAGS(UsernameEditValidator::Flags)
