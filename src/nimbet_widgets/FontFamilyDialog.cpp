#include "nimbet_widgets/FontFamilyDialog.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

FontFamilyDialog::FontFamilyDialog(const QString& fileName, const QStringList& families, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Font Family Picker"));
    m_label = new QLabel(tr("The file %1 contains multiple font families.\n\nPlease pick a font family.").arg(fileName),
                         this);
    m_label->setWordWrap(true);
    m_families = new QComboBox(this);
    m_families->clear();
    m_families->addItems(families);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_families);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

QString FontFamilyDialog::selectedFamily() const
{
    return m_families->currentText();
}
