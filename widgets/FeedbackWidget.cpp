#include "widgets/FeedbackWidget.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

void Ui::FeedbackWidget::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("FeedbackWidget"));
    auto* grid = new QGridLayout(dialog);
    header = new QLabel(dialog);
    grid->addWidget(header, 0, 0, 1, 2);
    emailLabel = new QLabel(dialog);
    email = new QLineEdit(dialog);
    grid->addWidget(emailLabel, 1, 0);
    grid->addWidget(email, 1, 1);
    subjectLabel = new QLabel(dialog);
    subject = new QLineEdit(dialog);
    grid->addWidget(subjectLabel, 2, 0);
    grid->addWidget(subject, 2, 1);
    attachmentsLabel = new QLabel(dialog);
    attachments = new QListWidget(dialog);
    addAttachment = new QPushButton(dialog);
    grid->addWidget(attachmentsLabel, 3, 0);
    grid->addWidget(attachments, 3, 1);
    grid->addWidget(addAttachment, 4, 1, Qt::AlignLeft);
    messageLabel = new QLabel(dialog);
    message = new QPlainTextEdit(dialog);
    grid->addWidget(messageLabel, 5, 0);
    grid->addWidget(message, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    send = new QPushButton(dialog);
    cancel = new QPushButton(dialog);
    buttons->addWidget(send);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 6, 0, 1, 2);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    retranslateUi(dialog);
}

void Ui::FeedbackWidget::retranslateUi(QDialog* dialog)
{
    const auto t = [](const char* text) { return QCoreApplication::translate("FeedbackWidget", text); };
    dialog->setWindowTitle(t("Form"));
    header->setText(t("Header text"));
    emailLabel->setText(t("Email Address"));
    subjectLabel->setText(t("Subject"));
    attachmentsLabel->setText(t("Attachments"));
    addAttachment->setText(t("Add Attachment..."));
    messageLabel->setText(t("Message"));
    send->setText(t("Send"));
    cancel->setText(t("Cancel"));
}

FeedbackWidget::FeedbackWidget(const QString& productName, const QString& recipient, const QString& subject,
                               const QString& message, QWidget* parent)
    : TranslatableWidget<QDialog, Ui::FeedbackWidget>(parent), m_productName(productName), m_recipient(recipient)
{
    ui().subject->setText(subject);
    ui().message->setPlainText(message);
    // Sending needs the mail service client, which this build does not have yet: nothing is
    // sent, and the form says so rather than pretending.
    ui().send->setEnabled(false);
    ui().send->setToolTip(QCoreApplication::translate("FeedbackWidget", "Sending feedback is not available in this build"));
    connect(ui().addAttachment, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QCoreApplication::translate("FeedbackWidget", "Add Attachment"));
        if (!path.isEmpty())
            ui().attachments->addItem(path);
    });
    retranslate();
}

void FeedbackWidget::retranslate()
{
    setWindowTitle(QCoreApplication::translate("FeedbackWidget", "Send Feedback"));
    ui().header->setText(QCoreApplication::translate("FeedbackWidget", "Send feedback on %1").arg(m_productName));
}
