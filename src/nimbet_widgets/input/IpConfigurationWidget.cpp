#include "nimbet_widgets/input/IpConfigurationWidget.h"

#include "nimbet_core/net/Ipv4.h"
#include "nimbet_widgets/input/IPAddressEdit.h"
#include "nimbet_widgets/input/ShowMoreComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStackedWidget>

void Ui::IpConfigurationWidget::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("IpConfigurationWidget"));
    form->resize(331, 140);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    dhcpEdit = new QRadioButton(form);
    dhcpEdit->setObjectName(QStringLiteral("dhcpEdit"));
    dhcpEdit->setChecked(true);
    gridLayout->addWidget(dhcpEdit, 0, 0, 1, 4);

    staticEdit = new QRadioButton(form);
    staticEdit->setObjectName(QStringLiteral("staticEdit"));
    gridLayout->addWidget(staticEdit, 1, 0, 1, 4);

    ipAddressLabel = new QLabel(form);
    ipAddressLabel->setObjectName(QStringLiteral("ipAddressLabel"));
    ipAddressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(ipAddressLabel, 2, 0);

    ipAddressEdit = new IPAddressEdit(form);
    ipAddressEdit->setObjectName(QStringLiteral("ipAddressEdit"));
    ipAddressEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(ipAddressEdit, 2, 1);

    horizontalLayout_13 = new QHBoxLayout();
    horizontalLayout_13->setObjectName(QStringLiteral("horizontalLayout_13"));
    slashLabel = new QLabel(form);
    slashLabel->setObjectName(QStringLiteral("slashLabel"));
    slashLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    horizontalLayout_13->addWidget(slashLabel);
    cidrPrefixEdit = new ShowMoreComboBox(form);
    cidrPrefixEdit->setObjectName(QStringLiteral("cidrPrefixEdit"));
    cidrPrefixEdit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    cidrPrefixEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    horizontalLayout_13->addWidget(cidrPrefixEdit);
    gridLayout->addLayout(horizontalLayout_13, 2, 2);

    horizontalSpacer = new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout->addItem(horizontalSpacer, 2, 3);

    subnetMaskLabel = new QLabel(form);
    subnetMaskLabel->setObjectName(QStringLiteral("subnetMaskLabel"));
    subnetMaskLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(subnetMaskLabel, 3, 0);

    subnetStackedWidget = new QStackedWidget(form);
    subnetStackedWidget->setObjectName(QStringLiteral("subnetStackedWidget"));
    subnetStackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    subnetMaskEdit = new ShowMoreComboBox();
    subnetMaskEdit->setObjectName(QStringLiteral("subnetMaskEdit"));
    subnetStackedWidget->addWidget(subnetMaskEdit);
    subnetMaskDisplay = new QLabel();
    subnetMaskDisplay->setObjectName(QStringLiteral("subnetMaskDisplay"));
    subnetMaskDisplay->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    subnetStackedWidget->addWidget(subnetMaskDisplay);
    subnetStackedWidget->setCurrentIndex(1);
    gridLayout->addWidget(subnetStackedWidget, 3, 1);

    defaultGatewayLabel = new QLabel(form);
    defaultGatewayLabel->setObjectName(QStringLiteral("defaultGatewayLabel"));
    defaultGatewayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(defaultGatewayLabel, 4, 0);

    defaultGatewayEdit = new IPAddressEdit(form);
    defaultGatewayEdit->setObjectName(QStringLiteral("defaultGatewayEdit"));
    gridLayout->addWidget(defaultGatewayEdit, 4, 1);

    retranslateUi(form);
}

void Ui::IpConfigurationWidget::retranslateUi(QWidget* form)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("IpConfigurationWidget", text); };
    form->setWindowTitle(tr("Form"));
    dhcpEdit->setText(tr("Use DHCP to obtain IP address"));
    staticEdit->setText(tr("Use static IP address"));
    ipAddressLabel->setText(tr("IP address"));
    slashLabel->setText(tr("/"));
    subnetMaskLabel->setText(tr("Subnet mask"));
    subnetMaskDisplay->setText(tr("255.255.255.255"));
    defaultGatewayLabel->setText(tr("Default gateway"));
}

namespace {
// The short lists offer the class boundaries.
bool isCommonPrefix(const QModelIndex& index)
{
    const int prefix = index.data(Qt::UserRole).toInt();
    return prefix == 8 || prefix == 16 || prefix == 24;
}

constexpr int NoPrefix = 255;
} // namespace

IpConfigurationWidget::IpConfigurationWidget(QWidget* parent) : TranslatableWidget(parent)
{
    Ui::IpConfigurationWidget* ui = form();
    ui->gridLayout->setContentsMargins(0, 0, 0, 0);
    ui->cidrPrefixEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    m_prefixModel = new QStandardItemModel(this);
    m_maskModel = new QStandardItemModel(this);
    for (int prefix = 1; prefix <= 31; ++prefix) {
        auto* prefixItem = new QStandardItem(QString::number(prefix));
        prefixItem->setData(prefix, Qt::UserRole);
        m_prefixModel->appendRow(prefixItem);
        auto* maskItem = new QStandardItem(QString::fromLatin1(ipv4ToString(netmaskFromPrefix(prefix))));
        maskItem->setData(prefix, Qt::UserRole);
        m_maskModel->appendRow(maskItem);
    }
    {
        const QSignalBlocker prefixBlocker(ui->cidrPrefixEdit);
        const QSignalBlocker maskBlocker(ui->subnetMaskEdit);
        ui->cidrPrefixEdit->setModel(m_prefixModel);
        ui->subnetMaskEdit->setModel(m_maskModel);
        ui->cidrPrefixEdit->setCurrentIndex(-1);
        ui->subnetMaskEdit->setCurrentIndex(-1);
    }
    ui->cidrPrefixEdit->setFilterFunction(&isCommonPrefix);
    ui->subnetMaskEdit->setFilterFunction(&isCommonPrefix);

    for (Option option : {ShowDhcp, ShowPrefix, EditableSubnetMask, ShowDefaultGateway})
        setFlag(option, true);
    updateDhcpState();

    connect(ui->dhcpEdit, &QRadioButton::toggled, this, &IpConfigurationWidget::onDhcpToggled);
    connect(ui->staticEdit, &QRadioButton::toggled, this, &IpConfigurationWidget::onDhcpToggled);
    connect(ui->ipAddressEdit, &IPAddressEdit::addressEdited, this, &IpConfigurationWidget::onIpAddressEdited);
    connect(ui->cidrPrefixEdit, &QComboBox::currentIndexChanged, this, &IpConfigurationWidget::onSubnetIndexChanged);
    connect(ui->subnetMaskEdit, &QComboBox::currentIndexChanged, this, &IpConfigurationWidget::onSubnetIndexChanged);
    connect(ui->defaultGatewayEdit, &IPAddressEdit::addressEdited, this,
            &IpConfigurationWidget::onDefaultGatewayEdited);

    setFocusProxy(ui->dhcpEdit);
    setTabOrder(ui->dhcpEdit, ui->staticEdit);
    setTabOrder(ui->staticEdit, ui->ipAddressEdit);
    setTabOrder(ui->ipAddressEdit, ui->cidrPrefixEdit);
    setTabOrder(ui->cidrPrefixEdit, ui->subnetMaskEdit);
    setTabOrder(ui->subnetMaskEdit, ui->defaultGatewayEdit);
}

IpConfigurationWidget::~IpConfigurationWidget() = default;

void IpConfigurationWidget::retranslate()
{
    form()->cidrPrefixEdit->setToolTip(tr("Routing prefix"));
}

void IpConfigurationWidget::setFlag(Option option, bool on)
{
    const quint32 old = m_flags;
    if (on)
        m_flags |= option;
    else
        m_flags &= ~quint32(option);
    const quint32 changed = old ^ m_flags;
    if (!changed)
        return;
    Ui::IpConfigurationWidget* ui = form();
    if (changed & ShowDhcp) {
        const bool show = testFlag(ShowDhcp);
        ui->dhcpEdit->setVisible(show);
        ui->staticEdit->setVisible(show);
        if (show) {
            setFocusProxy(ui->dhcpEdit);
        } else {
            // A device without DHCP: static, without a signal and with the editors as they were.
            m_dhcp = false;
            const QSignalBlocker dhcpBlocker(ui->dhcpEdit);
            const QSignalBlocker staticBlocker(ui->staticEdit);
            ui->staticEdit->setChecked(true);
            setFocusProxy(ui->ipAddressEdit);
        }
    }
    if (changed & ShowPrefix) {
        ui->slashLabel->setVisible(testFlag(ShowPrefix));
        ui->cidrPrefixEdit->setVisible(testFlag(ShowPrefix));
    }
    if (changed & (ShowPrefix | EditableSubnetMask))
        updateSubnetRow();
    if (changed & ShowDefaultGateway) {
        ui->defaultGatewayLabel->setVisible(testFlag(ShowDefaultGateway));
        ui->defaultGatewayEdit->setVisible(testFlag(ShowDefaultGateway));
    }
    if (changed & OptionalDefaultGateway)
        ui->defaultGatewayEdit->setFlag(IPAddressEdit::EmptyWhenZero, testFlag(OptionalDefaultGateway));
}

void IpConfigurationWidget::updateSubnetRow()
{
    Ui::IpConfigurationWidget* ui = form();
    const bool editable = testFlag(EditableSubnetMask) || !testFlag(ShowPrefix);
    ui->subnetStackedWidget->setCurrentWidget(editable ? static_cast<QWidget*>(ui->subnetMaskEdit)
                                                       : static_cast<QWidget*>(ui->subnetMaskDisplay));
}

void IpConfigurationWidget::updateDhcpState()
{
    Ui::IpConfigurationWidget* ui = form();
    {
        const QSignalBlocker dhcpBlocker(ui->dhcpEdit);
        const QSignalBlocker staticBlocker(ui->staticEdit);
        if (m_dhcp)
            ui->dhcpEdit->setChecked(true);
        else
            ui->staticEdit->setChecked(true);
    }
    const bool enabled = !m_dhcp;
    ui->ipAddressEdit->setEnabled(enabled);
    ui->cidrPrefixEdit->setEnabled(enabled);
    ui->subnetMaskDisplay->setEnabled(enabled);
    ui->subnetMaskEdit->setEnabled(enabled);
    ui->defaultGatewayEdit->setEnabled(enabled);
}

void IpConfigurationWidget::setDhcp(bool dhcp)
{
    if (dhcp == m_dhcp)
        return;
    m_dhcp = dhcp;
    updateDhcpState();
}

void IpConfigurationWidget::loadAddress(IPAddressEdit* editor, const QHostAddress& address)
{
    {
        const QSignalBlocker blocker(editor);
        editor->setAddress(address.isNull() ? 0 : address.toIPv4Address());
    }
    editor->setEnabled(!address.isNull() && !m_dhcp);
}

void IpConfigurationWidget::setIpAddress(const QHostAddress& address)
{
    if (address == m_ipAddress)
        return;
    m_ipAddress = address;
    loadAddress(form()->ipAddressEdit, address);
}

void IpConfigurationWidget::setDefaultGateway(const QHostAddress& gateway)
{
    if (gateway == m_defaultGateway)
        return;
    m_defaultGateway = gateway;
    loadAddress(form()->defaultGatewayEdit, gateway);
}

void IpConfigurationWidget::setSubnetMask(const QHostAddress& mask)
{
    if (mask == m_subnetMask)
        return;
    m_subnetMask = mask;
    const int prefix = mask.isNull() ? NoPrefix : prefixLength(mask.toIPv4Address());
    showPrefixLength(prefix);
    const bool enabled = !m_dhcp && prefix != NoPrefix;
    form()->cidrPrefixEdit->setEnabled(enabled);
    form()->subnetMaskEdit->setEnabled(enabled);
}

void IpConfigurationWidget::showPrefixLength(int prefix)
{
    Ui::IpConfigurationWidget* ui = form();
    const QSignalBlocker prefixBlocker(ui->cidrPrefixEdit);
    const QSignalBlocker maskBlocker(ui->subnetMaskEdit);
    if (prefix == NoPrefix) {
        ui->cidrPrefixEdit->setCurrentIndex(-1);
        ui->subnetMaskEdit->setCurrentIndex(-1);
        ui->subnetMaskDisplay->setText(QStringLiteral("-"));
        return;
    }
    ui->cidrPrefixEdit->setCurrentIndex(ui->cidrPrefixEdit->findData(prefix, Qt::UserRole));
    ui->subnetMaskEdit->setCurrentIndex(ui->subnetMaskEdit->findData(prefix, Qt::UserRole));
    ui->subnetMaskDisplay->setText(m_subnetMask.toString());
}

int IpConfigurationWidget::labelColumnWidth() const
{
    return const_cast<IpConfigurationWidget*>(this)->form()->gridLayout->cellRect(2, 0).width();
}

void IpConfigurationWidget::setLabelColumnMinimumWidth(int width)
{
    form()->gridLayout->setColumnMinimumWidth(0, width);
}

void IpConfigurationWidget::focusField(int index)
{
    Ui::IpConfigurationWidget* ui = form();
    QWidget* const fields[] = {ui->dhcpEdit,       ui->staticEdit,     ui->ipAddressEdit,
                               ui->cidrPrefixEdit, ui->subnetMaskEdit, ui->defaultGatewayEdit};
    if (index >= 0 && index < int(std::size(fields)))
        fields[index]->setFocus(Qt::OtherFocusReason);
}

void IpConfigurationWidget::onDhcpToggled()
{
    const bool dhcp = form()->dhcpEdit->isChecked();
    if (dhcp == m_dhcp)
        return;
    m_dhcp = dhcp;
    updateDhcpState();
    emit dhcpToggled(dhcp);
    if (!dhcp)
        form()->ipAddressEdit->setFocus();
}

void IpConfigurationWidget::onIpAddressEdited()
{
    m_ipAddress = QHostAddress(form()->ipAddressEdit->address());
    emit ipAddressChanged(m_ipAddress);
}

void IpConfigurationWidget::onDefaultGatewayEdited()
{
    m_defaultGateway = QHostAddress(form()->defaultGatewayEdit->address());
    emit defaultGatewayChanged(m_defaultGateway);
}

void IpConfigurationWidget::onSubnetIndexChanged(int row)
{
    auto* combo = qobject_cast<QComboBox*>(sender());
    QVariant data = combo && row >= 0 ? combo->itemData(row, Qt::UserRole) : QVariant();
    const int prefix = data.isValid() ? data.toInt() : 31;
    m_subnetMask = QHostAddress(netmaskFromPrefix(prefix));
    showPrefixLength(prefix);
    emit subnetChanged(m_subnetMask);
}
