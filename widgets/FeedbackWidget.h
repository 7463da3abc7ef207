#pragma once
// The feedback form: the sender's address, a subject, attachments and a message. The form's
// texts are applied again on every language change, with the dialog's signals blocked.

#include "nimbet_widgets/TranslatableWidget.h"

#include <QtWidgets/QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class FeedbackWidget {
public:
    QLabel* header = nullptr;
    QLabel* emailLabel = nullptr;
    QLineEdit* email = nullptr;
    QLabel* subjectLabel = nullptr;
    QLineEdit* subject = nullptr;
    QLabel* attachmentsLabel = nullptr;
    QListWidget* attachments = nullptr;
    QPushButton* addAttachment = nullptr;
    QLabel* messageLabel = nullptr;
    QPlainTextEdit* message = nullptr;
    QPushButton* send = nullptr;
    QPushButton* cancel = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
} // namespace Ui

// No meta-object of its own: the translatable base's forwarding constructor would read as a move
// constructor to the meta-type system.
class FeedbackWidget : public TranslatableWidget<QDialog, Ui::FeedbackWidget> {
public:
    FeedbackWidget(const QString& productName, const QString& recipient, const QString& subject,
                   const QString& message, QWidget* parent);
    const QString& recipient() const { return m_recipient; }
    Ui::FeedbackWidget& ui() { return *form(); }
    void retranslate() override;

private:
    QString m_productName;
    QString m_recipient;
};
