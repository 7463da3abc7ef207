#include "widgets/CredentialValidators.h"

#include "appengine/nodes/NodeUserEditor.h"
#include "appengine/nodes/NodeWatcher.h"

#include <QtCore/QCoreApplication>

// ---- PasswordEditValidator --------------------------------------------------------------------

PasswordEditValidator::Delegate::~Delegate() = default;

bool PasswordEditValidator::DefaultDelegate::isValid(const QString& password) const
{
    return isValidPassword(password);
}

QString PasswordEditValidator::DefaultDelegate::requirementsText() const
{
    return QCoreApplication::translate("Brevix", "The password must be at least 6 characters long.");
}

PasswordEditValidator::PasswordEditValidator(QObject* parent)
    : PasswordEditValidator(std::make_shared<DefaultDelegate>(), parent)
{
}

PasswordEditValidator::PasswordEditValidator(std::shared_ptr<Delegate> rule, QObject* parent)
    : QObject(parent), m_rule(rule ? std::move(rule) : std::make_shared<DefaultDelegate>())
{
}

PasswordEditValidator::~PasswordEditValidator() = default;

void PasswordEditValidator::setDelegate(std::shared_ptr<Delegate> rule)
{
    if (rule)
        m_rule = std::move(rule);
}

bool PasswordEditValidator::isAcceptable() const
{
    return m_flags.testFlag(Validated) && m_flags.testFlag(MeetsRequirement) && m_flags.testFlag(Matches);
}

QString PasswordEditValidator::requirementsText() const
{
    return m_rule->requirementsText();
}

void PasswordEditValidator::check()
{
    m_flags &= ~Flags(Validated | MeetsRequirement | Matches);
    if (m_rule->isValid(m_password))
        m_flags |= MeetsRequirement;
    if (m_password == m_confirmation)
        m_flags |= Matches;
    m_flags |= Validated;
}

void PasswordEditValidator::setPassword(const QString& password)
{
    m_password = password;
    m_flags.setFlag(HasText, !password.isEmpty());
    if (m_flags.testFlag(Validated))
        check();
    emit flagsChanged(m_flags);
}

void PasswordEditValidator::setConfirmation(const QString& confirmation)
{
    m_confirmation = confirmation;
    if (m_flags.testFlag(Validated))
        check();
    emit flagsChanged(m_flags);
}

void PasswordEditValidator::validate()
{
    if (m_flags.testFlag(Validated))
        return;
    check();
    emit flagsChanged(m_flags);
}

void PasswordEditValidator::reset()
{
    m_flags = {};
    m_password.clear();
    m_confirmation.clear();
    emit flagsChanged(m_flags);
}

// ---- UsernameEditValidator --------------------------------------------------------------------

UsernameEditValidator::UsernameEditValidator(NodeUserEditor* editor, QObject* parent)
    : QObject(parent), m_editor(editor)
{
}

UsernameEditValidator::~UsernameEditValidator() = default;

bool UsernameEditValidator::isValid() const
{
    return m_flags.testFlag(Validated) && m_flags.testFlag(ValidFormat) && m_flags.testFlag(Available);
}

bool UsernameEditValidator::isNameUsed(const QString& name) const
{
    const NodeWatcher* watcher = m_editor ? m_editor->watcher() : nullptr;
    return watcher && watcher->userExists(name);
}

UsernameEditValidator::Flags UsernameEditValidator::validate()
{
    m_flags &= ~Flags(Validated | ValidFormat | Available);
    if (isValidUserName(m_text) == 0)
        m_flags |= ValidFormat;
    if (m_text == m_initialName || !isNameUsed(m_text))
        m_flags |= Available;
    m_flags |= Validated;
    return m_flags;
}

void UsernameEditValidator::reset(const QString& name)
{
    m_flags = {};
    m_initialName = name;
    setText(name);
}

void UsernameEditValidator::setText(const QString& text)
{
    m_text = text;
    m_flags.setFlag(NotEmpty, !text.isEmpty());
    if (m_flags.testFlag(Validated))
        validate();
    emit flagsChanged(m_flags);
}

void UsernameEditValidator::validateIfNeeded()
{
    if (!needsValidation())
        return;
    validate();
    emit flagsChanged(m_flags);
}
