#pragma once
// Credential editors of controller users and device administrators:
// - PasswordWidget: a password line edit with a show/hide toggle; the password is hidden again
//   whenever the field loses the focus;
// - PasswordEditWidget: a new password typed twice, with the rule's requirement and the reasons it
//   is not acceptable;
// - UsernameEditWidget: a user name, with the reason it is not acceptable.
// The rules sit in the validators (PasswordEditValidator, UsernameEditValidator), which own the
// typed texts and publish flags; the widgets only show what the flags say.

#include "nimbet_widgets/TranslatableWidget.h"
#include "nimbet_widgets/input/ProxyWidget.h"

#include <QtWidgets/QLineEdit>

#include <memory>

class PasswordEditValidator;
class QAction;
class QLabel;
class UsernameEditValidator;

class PasswordWidget : public TranslatableWidget<ProxyWidget<QLineEdit>, Ui::NoForm> {
    Q_OBJECT
public:
    explicit PasswordWidget(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PasswordWidget)
    ~PasswordWidget() override;

    // The inner field: read, clear and select the password there.
    QLineEdit* lineEdit() const { return widget(); }
    // The show/hide toggle (checked while the password is shown).
    QAction* toggleAction() const { return m_toggle; }
    bool isPasswordShown() const;

    void retranslate() override;

signals:
    // Return or Enter in the field; the key goes no further.
    void returnPressed();
    void editingFinished();
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshToggle();

    QAction* m_toggle;
};

class PasswordEditWidget : public TranslatableWidget<QWidget, Ui::NoForm> {
    Q_OBJECT
public:
    PasswordEditWidget(std::shared_ptr<PasswordEditValidator> validator, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PasswordEditWidget)
    ~PasswordEditWidget() override;

    PasswordWidget* passwordField() const { return m_password; }
    PasswordWidget* confirmationField() const { return m_confirmation; }
    QLabel* requirementLabel() const { return m_requirement; }
    QLabel* requirementErrorLabel() const { return m_requirementError; }
    QLabel* mismatchErrorLabel() const { return m_mismatchError; }

    // Empties both fields without telling the validator.
    void clearFields();
    // Selects and focuses the first field that makes the password unacceptable.
    void focusFirstInvalid();

    void retranslate() override;

private:
    void showFlags(int flags);

    std::shared_ptr<PasswordEditValidator> m_validator;
    QLabel* m_title;
    QLabel* m_requirement;
    QLabel* m_requirementError;
    PasswordWidget* m_password;
    QLabel* m_confirmTitle;
    QLabel* m_mismatchError;
    PasswordWidget* m_confirmation;
};

class UsernameEditWidget : public TranslatableWidget<QWidget, Ui::NoForm> {
    Q_OBJECT
public:
    UsernameEditWidget(std::shared_ptr<UsernameEditValidator> validator, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(UsernameEditWidget)
    ~UsernameEditWidget() override;

    QLineEdit* field() const { return m_field; }
    QLabel* errorLabel() const { return m_error; }

    // Shows the validator's text without telling the validator.
    void loadFromValidator();
    // Selects and focuses the field unless the name is acceptable.
    void focusIfInvalid();

    void retranslate() override;

private:
    void showFlags();

    std::shared_ptr<UsernameEditValidator> m_validator;
    QLabel* m_title;
    QLabel* m_error;
    QLineEdit* m_field;
};
