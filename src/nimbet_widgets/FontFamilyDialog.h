#pragma once
// Asks which family to take from a font file that holds several (a file with one family is
// taken without asking). The accepted choice is the combo box's current text.

#include <QtWidgets/QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class FontFamilyDialog : public QDialog {
    Q_OBJECT
public:
    FontFamilyDialog(const QString& fileName, const QStringList& families, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_families; }
    QLabel* label() const { return m_label; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString selectedFamily() const;

private:
    QLabel* m_label;
    QComboBox* m_families;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
