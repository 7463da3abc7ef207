#pragma once
// Edits the IPv4 configuration of a network interface: DHCP or a static address, the subnet as a
// routing prefix or as a mask, and the default gateway. The setters never emit; every user change
// is reported through its own signal. Owners hide the parts a device does not have.

#include "nimbet_widgets/TranslatableWidget.h"

#include <QtNetwork/QHostAddress>

class IPAddressEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QSpacerItem;
class QStackedWidget;
class QStandardItemModel;
class ShowMoreComboBox;

namespace Ui {
// The widget's form, built in code.
class IpConfigurationWidget {
public:
    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);

    QGridLayout* gridLayout = nullptr;
    QRadioButton* dhcpEdit = nullptr;
    QRadioButton* staticEdit = nullptr;
    QLabel* ipAddressLabel = nullptr;
    IPAddressEdit* ipAddressEdit = nullptr;
    QHBoxLayout* horizontalLayout_13 = nullptr;
    QLabel* slashLabel = nullptr;
    ShowMoreComboBox* cidrPrefixEdit = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QLabel* subnetMaskLabel = nullptr;
    QStackedWidget* subnetStackedWidget = nullptr;
    ShowMoreComboBox* subnetMaskEdit = nullptr;
    QLabel* subnetMaskDisplay = nullptr;
    QLabel* defaultGatewayLabel = nullptr;
    IPAddressEdit* defaultGatewayEdit = nullptr;
};
} // namespace Ui

class IpConfigurationWidget : public TranslatableWidget<QWidget, Ui::IpConfigurationWidget> {
    Q_OBJECT
public:
    enum Option : quint32 {
        ShowDhcp = 1,
        ShowPrefix = 2,
        EditableSubnetMask = 4,
        ShowDefaultGateway = 8,
        OptionalDefaultGateway = 16,
    };

    explicit IpConfigurationWidget(QWidget* parent = nullptr);
    ~IpConfigurationWidget() override;

    void setFlag(Option option, bool on);
    bool testFlag(Option option) const { return (m_flags & option) != 0; }
    void setDhcp(bool dhcp);
    bool dhcp() const { return m_dhcp; }
    void setIpAddress(const QHostAddress& address);
    void setSubnetMask(const QHostAddress& mask);
    void setDefaultGateway(const QHostAddress& gateway);
    QHostAddress ipAddress() const { return m_ipAddress; }
    QHostAddress subnetMask() const { return m_subnetMask; }
    QHostAddress defaultGateway() const { return m_defaultGateway; }

    int labelColumnWidth() const;
    void setLabelColumnMinimumWidth(int width);
    // 0 DHCP, 1 static, 2 address, 3 prefix, 4 mask, 5 gateway.
    void focusField(int index);

    void retranslate() override;

    // The form, for owners that line it up with their own and for tests.
    Ui::IpConfigurationWidget* ui() { return form(); }

signals:
    void dhcpToggled(bool dhcp);
    void ipAddressChanged(const QHostAddress& address);
    void subnetChanged(const QHostAddress& mask);
    void defaultGatewayChanged(const QHostAddress& gateway);

private:
    void updateDhcpState();
    void updateSubnetRow();
    void showPrefixLength(int prefix);
    void onDhcpToggled();
    void onIpAddressEdited();
    void onSubnetIndexChanged(int row);
    void onDefaultGatewayEdited();
    void loadAddress(IPAddressEdit* editor, const QHostAddress& address);

    quint32 m_flags = 0;
    bool m_dhcp = false;
    QHostAddress m_ipAddress;
    QHostAddress m_subnetMask;
    QHostAddress m_defaultGateway;
    QStandardItemModel* m_prefixModel = nullptr;
    QStandardItemModel* m_maskModel = nullptr;
};
