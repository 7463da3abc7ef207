#pragma once
// Asks which family of a font file with several families to use.

#include <QtWidgets/QDialog>

class QComboBox;
class QLabel;

class FontFamilyDialog : public QDialog {
    Q_OBJECT
public:
    FontFamilyDialog(const QString& path, const QStringList& families, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_families; }
    QLabel* label() const { return m_label; }
    QString chosenFamily() const;

private:
    QLabel* m_label;
    QComboBox* m_families;
};
