#include "widgets/PasswordWidget.h"

#include "widgets/AppWidgetImages.h"
#include "widgets/CredentialValidators.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace {

void makeErrorLabel(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::red, Qt::SolidPattern));
    label->setPalette(palette);
    label->setVisible(false);
}

} // namespace

// ---- PasswordWidget ---------------------------------------------------------------------------

PasswordWidget::PasswordWidget(QWidget* parent) : TranslatableWidget(parent), m_toggle(new QAction(this))
{
    initialiseAppWidgetImages();
    QLineEdit* edit = lineEdit();
    connect(edit, &QLineEdit::textChanged, this, &PasswordWidget::textChanged);
    connect(edit, &QLineEdit::editingFinished, this, &PasswordWidget::editingFinished);
    edit->setEchoMode(QLineEdit::Password);
    m_toggle->setCheckable(true);
    edit->addAction(m_toggle, QLineEdit::TrailingPosition);
    connect(m_toggle, &QAction::toggled, this, [this](bool shown) {
        lineEdit()->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        refreshToggle();
    });
    edit->installEventFilter(this);
    setFocusProxy(edit);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(edit->sizePolicy());
    refreshToggle();
}

PasswordWidget::~PasswordWidget() = default;

bool PasswordWidget::isPasswordShown() const
{
    return m_toggle->isChecked();
}

void PasswordWidget::retranslate()
{
    refreshToggle();
}

void PasswordWidget::refreshToggle()
{
    const bool shown = m_toggle->isChecked();
    m_toggle->setIcon(QIcon(shown ? QStringLiteral("vlmr:/icons/show_password_active.svg")
                                  : QStringLiteral("vlmr:/icons/show_password.svg")));
    m_toggle->setText(shown ? tr("Hide password") : tr("Show password"));
    m_toggle->setToolTip(m_toggle->text());
}

bool PasswordWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                emit returnPressed();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            m_toggle->setChecked(false);
        }
    }
    return TranslatableWidget::eventFilter(watched, event);
}

void PasswordWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        refreshToggle();
    TranslatableWidget::changeEvent(event);
}

// ---- PasswordEditWidget -----------------------------------------------------------------------

PasswordEditWidget::PasswordEditWidget(std::shared_ptr<PasswordEditValidator> validator, QWidget* parent)
    : TranslatableWidget(parent), m_validator(std::move(validator)), m_title(new QLabel(this)),
      m_requirement(new QLabel(this)), m_requirementError(new QLabel(this)), m_password(new PasswordWidget(this)),
      m_confirmTitle(new QLabel(this)), m_mismatchError(new QLabel(this)), m_confirmation(new PasswordWidget(this))
{
    if (!m_validator)
        m_validator = std::make_shared<PasswordEditValidator>();
    makeErrorLabel(m_requirementError);
    makeErrorLabel(m_mismatchError);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title, 0, 0, 1, 2);
    layout->addWidget(m_requirement, 1, 0);
    layout->addWidget(m_requirementError, 1, 1, Qt::AlignRight);
    layout->addWidget(m_password, 2, 0, 1, 2);
    layout->addWidget(m_confirmTitle, 3, 0);
    layout->addWidget(m_mismatchError, 3, 1, Qt::AlignRight);
    layout->addWidget(m_confirmation, 4, 0, 1, 2);
    QWidget::setTabOrder(m_password, m_confirmation);
    setFocusProxy(m_password);

    PasswordEditValidator* v = m_validator.get();
    connect(m_password, &PasswordWidget::textChanged, v, &PasswordEditValidator::setPassword);
    connect(m_confirmation, &PasswordWidget::textChanged, v, &PasswordEditValidator::setConfirmation);
    connect(v, &PasswordEditValidator::flagsChanged, this,
            [this](PasswordEditValidator::Flags flags) { showFlags(int(flags)); });
    showFlags(int(v->flags()));
}

PasswordEditWidget::~PasswordEditWidget() = default;

void PasswordEditWidget::retranslate()
{
    m_title->setText(tr("Enter a new password"));
    m_requirement->setText(m_validator->requirementsText());
    m_requirementError->setText(tr("The password doesn't meet the minimum requirements."));
    m_confirmTitle->setText(tr("Confirm the new password"));
    m_mismatchError->setText(tr("The passwords do not match."));
}

void PasswordEditWidget::showFlags(int flags)
{
    const bool validated = flags & PasswordEditValidator::Validated;
    m_requirementError->setVisible(validated && !(flags & PasswordEditValidator::MeetsRequirement));
    m_mismatchError->setVisible(validated && !(flags & PasswordEditValidator::Matches));
    m_requirement->setText(m_validator->requirementsText());
}

void PasswordEditWidget::clearFields()
{
    for (PasswordWidget* field : {m_password, m_confirmation}) {
        const QSignalBlocker blocker(field);
        field->lineEdit()->clear();
    }
}

void PasswordEditWidget::focusFirstInvalid()
{
    const PasswordEditValidator::Flags flags = m_validator->flags();
    const bool meets = flags.testFlag(PasswordEditValidator::MeetsRequirement);
    if (meets && flags.testFlag(PasswordEditValidator::Matches))
        return;
    PasswordWidget* field = meets ? m_confirmation : m_password;
    field->lineEdit()->selectAll();
    field->setFocus(Qt::OtherFocusReason);
}

// ---- UsernameEditWidget -----------------------------------------------------------------------

UsernameEditWidget::UsernameEditWidget(std::shared_ptr<UsernameEditValidator> validator, QWidget* parent)
    : TranslatableWidget(parent), m_validator(std::move(validator)), m_title(new QLabel(this)),
      m_error(new QLabel(this)), m_field(new QLineEdit(this))
{
    if (!m_validator)
        m_validator = std::make_shared<UsernameEditValidator>(nullptr);
    makeErrorLabel(m_error);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title, 0, 0);
    layout->addWidget(m_error, 0, 1, Qt::AlignRight);
    layout->addWidget(m_field, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    setFocusProxy(m_field);

    UsernameEditValidator* v = m_validator.get();
    connect(m_field, &QLineEdit::textChanged, v, &UsernameEditValidator::setText);
    connect(v, &UsernameEditValidator::flagsChanged, this, &UsernameEditWidget::showFlags);
    showFlags();
}

UsernameEditWidget::~UsernameEditWidget() = default;

void UsernameEditWidget::retranslate()
{
    m_title->setText(tr("Enter a username"));
    showFlags();
}

void UsernameEditWidget::showFlags()
{
    const UsernameEditValidator::Flags flags = m_validator->flags();
    const bool notEmpty = flags.testFlag(UsernameEditValidator::NotEmpty);
    const bool format = flags.testFlag(UsernameEditValidator::ValidFormat);
    const bool available = flags.testFlag(UsernameEditValidator::Available);
    if (!notEmpty)
        m_error->setText(tr("The username cannot be blank."));
    else if (!format)
        m_error->setText(tr("The username is too long."));
    else if (!available)
        m_error->setText(tr("The username is already used."));
    else
        m_error->clear();
    m_error->setVisible(flags.testFlag(UsernameEditValidator::Validated) && !(notEmpty && format && available));
}

void UsernameEditWidget::loadFromValidator()
{
    const QSignalBlocker blocker(m_field);
    m_field->setText(m_validator->text());
}

void UsernameEditWidget::focusIfInvalid()
{
    if (m_validator->isValid() && m_validator->flags().testFlag(UsernameEditValidator::NotEmpty))
        return;
    m_field->selectAll();
    m_field->setFocus(Qt::OtherFocusReason);
}
