#include "widgets/KinetPowerSupplyPicker.h"

#include "appengine/KinetPowerSupplyLibrary.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace {
QLabel* rightLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

constexpr int DefaultProtocolVersion = 2;
} // namespace

KinetPowerSupplyPicker::KinetPowerSupplyPicker(QWidget* parent)
    : QWidget(parent), m_grid(new QGridLayout(this)), m_types(new QComboBox(this)),
      m_addCustom(new QPushButton(tr("Add custom type..."), this)), m_custom(new QWidget(this)),
      m_name(new QLineEdit(m_custom)), m_portCount(new QSpinBox(m_custom)), m_protocolVersion(new QSpinBox(m_custom)),
      m_chromasic(new QCheckBox(m_custom))
{
    resize(284, 144);
    m_grid->addWidget(rightLabel(tr("Type"), this), 0, 0);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(m_types);
    typeRow->addWidget(m_addCustom);
    typeRow->addStretch();
    m_grid->addLayout(typeRow, 0, 1);

    m_customGrid = new QGridLayout(m_custom);
    m_customGrid->setContentsMargins(0, 0, 0, 0);
    m_customGrid->setSizeConstraint(QLayout::SetMinAndMaxSize);
    m_portCount->setRange(1, 1500);
    m_protocolVersion->setRange(1, 3);
    m_protocolVersion->setValue(DefaultProtocolVersion);
    m_chromasic->setChecked(true);
    const std::pair<QString, QWidget*> rows[] = {{tr("Name"), m_name},
                                                 {tr("Port count"), m_portCount},
                                                 {tr("Protocol version"), m_protocolVersion},
                                                 {tr("Chromasic"), m_chromasic}};
    int row = 0;
    for (const auto& [text, field] : rows) {
        m_customGrid->addWidget(rightLabel(text, m_custom), row, 0);
        m_customGrid->addWidget(field, row, 1);
        ++row;
    }
    m_grid->addWidget(m_custom, 1, 0, 1, 2);
    m_custom->hide();

    connect(m_name, &QLineEdit::textChanged, this, &KinetPowerSupplyPicker::nameChanged);
    connect(m_addCustom, &QPushButton::clicked, this, &KinetPowerSupplyPicker::addCustomType);
}

void KinetPowerSupplyPicker::setLibrary(KinetPowerSupplyLibrary* library)
{
    delete m_sorted;
    m_sorted = new KinetPowerSupplyLibrarySortProxy(this);
    m_sorted->setSourceModel(library);
    m_sorted->sort(0);
    {
        const QSignalBlocker blocker(m_types);
        m_types->setModel(m_sorted);
        m_types->setCurrentIndex(-1);
    }
    connect(m_types, &QComboBox::currentIndexChanged, this, &KinetPowerSupplyPicker::libraryTypeChosen,
            Qt::UniqueConnection);
}

void KinetPowerSupplyPicker::selectType(const QString& name)
{
    for (int row = 0; row < m_types->count(); ++row) {
        if (m_types->itemData(row, KinetPowerSupplyLibrary::NameRole).toString() == name) {
            m_types->setCurrentIndex(row);
            resetCustomFields();
            return;
        }
    }
}

void KinetPowerSupplyPicker::resetCustomFields()
{
    m_name->clear();
    m_portCount->setValue(1);
    m_protocolVersion->setValue(DefaultProtocolVersion);
    m_chromasic->setChecked(true);
}

bool KinetPowerSupplyPicker::isComplete() const
{
    return m_types->currentIndex() >= 0 || !m_name->text().isEmpty();
}

KinetPowerSupplyTypeInfo KinetPowerSupplyPicker::type() const
{
    const int row = m_types->currentIndex();
    if (row >= 0) {
        return {m_types->itemData(row, KinetPowerSupplyLibrary::NameRole).toString(),
                m_types->itemData(row, KinetPowerSupplyLibrary::PortCountRole).toUInt(),
                quint8(m_types->itemData(row, KinetPowerSupplyLibrary::ProtocolVersionRole).toUInt()),
                m_types->itemData(row, KinetPowerSupplyLibrary::ChromasicRole).toBool()};
    }
    return {m_name->text(), quint32(m_portCount->value()), quint8(m_protocolVersion->value()), m_chromasic->isChecked()};
}

void KinetPowerSupplyPicker::focusName()
{
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

int KinetPowerSupplyPicker::labelColumnWidth()
{
    m_grid->activate();
    m_customGrid->activate();
    return std::max(m_grid->cellRect(0, 0).width(), m_customGrid->cellRect(0, 0).width());
}

void KinetPowerSupplyPicker::setLabelColumnWidth(int width)
{
    m_grid->setColumnMinimumWidth(0, width);
    m_customGrid->setColumnMinimumWidth(0, width);
}

void KinetPowerSupplyPicker::libraryTypeChosen()
{
    m_custom->hide();
    emit nameChanged();
}

void KinetPowerSupplyPicker::addCustomType()
{
    {
        const QSignalBlocker blocker(m_types);
        m_types->setCurrentIndex(-1);
    }
    m_custom->show();
    focusName();
    emit nameChanged();
}
