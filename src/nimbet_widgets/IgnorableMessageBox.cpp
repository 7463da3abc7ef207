#include "nimbet_widgets/IgnorableMessageBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

struct IgnorableMessageBox::Form {
    QGridLayout* gridLayout = nullptr;
    QLabel* textLabel = nullptr;
    QLabel* informativeTextLabel = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QCheckBox* ignoreEdit = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("IgnorableMessageBox"));
        dialog->resize(323, 81);
        gridLayout = new QGridLayout(dialog);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        textLabel = new QLabel(dialog);
        textLabel->setObjectName(QStringLiteral("textLabel"));
        gridLayout->addWidget(textLabel, 0, 0);
        informativeTextLabel = new QLabel(dialog);
        informativeTextLabel->setObjectName(QStringLiteral("informativeTextLabel"));
        QSizePolicy policy = informativeTextLabel->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Preferred);
        policy.setVerticalPolicy(QSizePolicy::Minimum);
        informativeTextLabel->setSizePolicy(policy);
        informativeTextLabel->setWordWrap(true);
        gridLayout->addWidget(informativeTextLabel, 1, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        ignoreEdit = new QCheckBox(dialog);
        ignoreEdit->setObjectName(QStringLiteral("ignoreEdit"));
        horizontalLayout->addWidget(ignoreEdit);
        horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::NoButton);
        horizontalLayout->addWidget(buttonBox);
        gridLayout->addLayout(horizontalLayout, 2, 0);
        retranslateUi(dialog);
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("IgnorableMessageBox", "Form"));
        textLabel->setText(QCoreApplication::translate("IgnorableMessageBox", "Text"));
        informativeTextLabel->setText(QCoreApplication::translate("IgnorableMessageBox", "InformativeText"));
        ignoreEdit->setText(QCoreApplication::translate("IgnorableMessageBox", "Don't show this again"));
    }
};

IgnorableMessageBox::IgnorableMessageBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint |
                          Qt::WindowCloseButtonHint)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    QFont bold = m_form->textLabel->font();
    bold.setWeight(QFont::Bold);
    m_form->textLabel->setFont(bold);
    // The texts often quote names the user typed: never read them as markup.
    m_form->textLabel->setTextFormat(Qt::PlainText);
    m_form->informativeTextLabel->setTextFormat(Qt::PlainText);
    m_form->textLabel->clear();
    m_form->informativeTextLabel->clear();
    m_form->informativeTextLabel->setWordWrap(true);
    connect(m_form->buttonBox, &QDialogButtonBox::clicked, this, &IgnorableMessageBox::buttonClicked);
    setWindowModality(Qt::WindowModal);
}

IgnorableMessageBox::~IgnorableMessageBox() = default;

void IgnorableMessageBox::setText(const QString& text) { m_form->textLabel->setText(text); }

void IgnorableMessageBox::setInformativeText(const QString& text) { m_form->informativeTextLabel->setText(text); }

QPushButton* IgnorableMessageBox::addStandardButton(QDialogButtonBox::StandardButton button)
{
    QPushButton* added = m_form->buttonBox->addButton(button);
    if (added)
        m_noButtonsYet = false;
    return added;
}

QPushButton* IgnorableMessageBox::addButton(const QString& text, QDialogButtonBox::ButtonRole role)
{
    auto* button = new QPushButton(text);
    m_form->buttonBox->addButton(button, role);
    m_customButtons.append(button);
    m_noButtonsYet = false;
    return button;
}

bool IgnorableMessageBox::isIgnoreChecked() const { return m_form->ignoreEdit->isChecked(); }

QCheckBox* IgnorableMessageBox::ignoreCheckBox() const { return m_form->ignoreEdit; }

QDialogButtonBox* IgnorableMessageBox::buttonBox() const { return m_form->buttonBox; }

int IgnorableMessageBox::exec()
{
    show();
    QEventLoop loop;
    m_eventLoop = &loop;
    const int code = loop.exec(QEventLoop::DialogExec);
    m_eventLoop = nullptr;
    hide();
    return code;
}

int IgnorableMessageBox::codeOf(QAbstractButton* button) const
{
    const QDialogButtonBox::StandardButton standard = m_form->buttonBox->standardButton(button);
    if (standard != QDialogButtonBox::NoButton)
        return int(standard);
    return int(m_customButtons.indexOf(button));
}

void IgnorableMessageBox::buttonClicked(QAbstractButton* button)
{
    if (!m_eventLoop)
        return;
    m_clickedButton = button;
    m_eventLoop->exit(codeOf(button));
}

void IgnorableMessageBox::showEvent(QShowEvent* event)
{
    if (m_noButtonsYet) {
        m_form->buttonBox->addButton(QDialogButtonBox::Ok);
        m_noButtonsYet = false;
    }
    m_form->buttonBox->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void IgnorableMessageBox::hideEvent(QHideEvent* event)
{
    if (m_eventLoop) {
        // Closed without a button (the window's close button, Escape): the answer of the box's
        // standard reject button, never that of a text button the user did not press.
        int code = -1;
        for (QAbstractButton* button : m_form->buttonBox->buttons()) {
            const QDialogButtonBox::StandardButton standard = m_form->buttonBox->standardButton(button);
            if (standard != QDialogButtonBox::NoButton &&
                m_form->buttonBox->buttonRole(button) == QDialogButtonBox::RejectRole) {
                code = int(standard);
                break;
            }
        }
        m_eventLoop->exit(code);
    }
    QDialog::hideEvent(event);
}
