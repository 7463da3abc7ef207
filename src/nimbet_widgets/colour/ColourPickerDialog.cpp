#include "nimbet_widgets/colour/ColourPickerDialog.h"

#include "nimbet_widgets/colour/ColourSwatchWidget.h"
#include "painting/DpiScaled.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

ColourPickerDialog::ColourPickerDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Colour Picker"));
    auto* layout = new QVBoxLayout(this);
    m_picker = new ColourPicker(this);
    connect(m_picker, &ColourPicker::colourChanged, this, &ColourPickerDialog::onColourChanged);
    layout->addWidget(m_picker, 1);
    auto* row = new QHBoxLayout();
    layout->addLayout(row);
    if (ColourSwatch* swatch = ColourSwatch::activeSwatch()) {
        m_swatchWidget = new ColourSwatchWidget(this);
        m_swatchWidget->setSwatch(swatch);
        connect(m_swatchWidget, &ColourSwatchWidget::colourSelected, this, &ColourPickerDialog::onSwatchColourSelected);
        row->addWidget(m_swatchWidget);
        row->addStretch(1);
    }
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    clearDefaultButtons();
    connect(m_buttons, &QDialogButtonBox::accepted, this, &ColourPickerDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ColourPickerDialog::reject);
    row->addWidget(m_buttons);
    setMinimumWidth(dpiScaled(340));
}

// Return belongs to the spin boxes (it commits a typed value); it must never close the dialog.
void ColourPickerDialog::clearDefaultButtons()
{
    for (QAbstractButton* button : m_buttons->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            push->setDefault(false);
            push->setAutoDefault(false);
        }
    }
}

void ColourPickerDialog::showEvent(QShowEvent* event)
{
    // The button box makes its first accepting button the default when it is shown.
    QDialog::showEvent(event);
    clearDefaultButtons();
}

void ColourPickerDialog::setOption(ColourPicker::Option option, bool on)
{
    m_picker->setOption(option, on);
}

void ColourPickerDialog::setColour(const RGBData& colour)
{
    m_colour = colour;
    m_picker->setColour(colour);
}

void ColourPickerDialog::setColours(const std::vector<RGBData>& colours)
{
    m_colour = RGBData();
    m_picker->setColours(colours);
}

void ColourPickerDialog::onColourChanged(const RGBData& colour)
{
    m_colour = colour;
    emit colourChanged(colour);
}

void ColourPickerDialog::onSwatchColourSelected(const RGBData& colour)
{
    m_colour = colour;
    m_picker->setColour(colour);
}

void ColourPickerDialog::accept()
{
    // Several differing colours with no choice made leave no single colour to remember; recording
    // the empty colour would push a real one out of the swatch.
    if (ColourSwatch* swatch = ColourSwatch::activeSwatch(); swatch && m_colour.isComplete())
        swatch->addColour(m_colour);
    QDialog::accept();
}
