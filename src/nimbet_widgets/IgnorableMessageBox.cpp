#include "nimbet_widgets/IgnorableMessageBox.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

IgnorableMessageBox::IgnorableMessageBox(QWidget* parent)
    : QMessageBox(parent)
    , m_ignore(new QCheckBox(tr("Don't show this again")))
{
    setCheckBox(m_ignore);
}

int IgnorableMessageBox::addButton(const QString& text, QMessageBox::ButtonRole role)
{
    m_textButtons.push_back(QMessageBox::addButton(text, role));
    return int(m_textButtons.size()) - 1;
}

void IgnorableMessageBox::addStandardButton(QMessageBox::StandardButton button) { QMessageBox::addButton(button); }

int IgnorableMessageBox::exec()
{
    QMessageBox::exec();
    QAbstractButton* clicked = clickedButton();
    if (!clicked)
        return -1;
    for (std::size_t i = 0; i < m_textButtons.size(); ++i)
        if (m_textButtons[i] == clicked)
            return int(i);
    return int(standardButton(clicked));
}

bool IgnorableMessageBox::isIgnoreChecked() const { return m_ignore->isChecked(); }
