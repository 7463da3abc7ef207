#include "nimbet_widgets/FontFamilyDialog.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

FontFamilyDialog::FontFamilyDialog(const QString& path, const QStringList& families, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Font Family Picker"));
    m_label = new QLabel(
        tr("The file %1 contains multiple font families.\n\nPlease pick a font family.").arg(path), this);
    m_label->setWordWrap(true);
    m_families = new QComboBox(this);
    m_families->addItems(families);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_families);
    layout->addWidget(buttons);
}

QString FontFamilyDialog::chosenFamily() const
{
    return m_families->currentText();
}
