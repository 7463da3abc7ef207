#pragma once
// A modal message box whose warning the user can silence: a title, a text, an informative text,
// buttons, and the check box "Don't show this again". Text buttons answer 0, 1, ... in the order
// they were added; standard buttons answer their QMessageBox::StandardButton value.

#include <QtWidgets/QMessageBox>

#include <vector>

class QCheckBox;

class IgnorableMessageBox : public QMessageBox {
    Q_OBJECT
public:
    explicit IgnorableMessageBox(QWidget* parent = nullptr);

    // Adds a text button and gives its result (0 for the first text button).
    int addButton(const QString& text, QMessageBox::ButtonRole role);
    void addStandardButton(QMessageBox::StandardButton button);
    // Shows the box modally and gives the result of the clicked button (-1 when it was closed
    // some other way).
    int exec() override;
    bool isIgnoreChecked() const;
    QCheckBox* ignoreCheckBox() const { return m_ignore; }

private:
    QCheckBox* m_ignore;
    std::vector<QAbstractButton*> m_textButtons;
};
