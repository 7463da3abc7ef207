#include "nimbet_widgets/input/IPAddressEdit.h"
#include "nimbet_widgets/input/IpConfigurationWidget.h"
#include "nimbet_widgets/input/SearchField.h"
#include "nimbet_widgets/input/SearchableComboBox.h"
#include "nimbet_widgets/input/ShowMoreComboBox.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QScreen>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace {
bool isPrimary(const QModelIndex& index)
{
    return index.data(Qt::UserRole).toBool();
}

// Items "a" to "f"; b, d and f are primary; e is disabled, f is enabled but not selectable.
void fillItems(QComboBox& box)
{
    auto* model = new QStandardItemModel(&box);
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i) {
        auto* item = new QStandardItem(QString::fromLatin1(names[i]));
        item->setData(i % 2 == 1, Qt::UserRole);
        model->appendRow(item);
    }
    model->item(4)->setEnabled(false);
    model->item(5)->setSelectable(false);
    box.setModel(model);
}

QStringList listTexts(const QAbstractItemModel* model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

// Makes the list row with the given text current.
void highlight(QAbstractItemView* list, const QString& text)
{
    const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    // Through the selection model: the view itself refuses to make a disabled item current.
    list->selectionModel()->setCurrentIndex(found.first(), QItemSelectionModel::ClearAndSelect);
}

void releaseOnCurrent(QAbstractItemView* list)
{
    const QRect rect = list->visualRect(list->currentIndex());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rect.center());
}
} // namespace

TEST(ShowMoreComboBox, ShortListMoreButtonAndChoosing)
{
    QWidget window;
    auto* box = new ShowMoreComboBox(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->showPopup(); // empty: does not open
    EXPECT_EQ(box->popup(), nullptr);

    fillItems(*box);
    box->showPopup(); // no filter function: an empty list and the button
    ASSERT_NE(box->popup(), nullptr);
    EXPECT_TRUE(box->popup()->isVisible());
    EXPECT_EQ(box->popup()->listView()->model()->rowCount(), 0);
    EXPECT_TRUE(box->popup()->moreButton()->isVisibleTo(box->popup()));
    box->hidePopup();

    box->setFilterFunction(&isPrimary);
    box->setCurrentIndex(0);
    box->showPopup();
    ShowMoreComboBoxPopup* popup = box->popup();
    QAbstractItemView* list = popup->listView();
    EXPECT_EQ(listTexts(list->model()), (QStringList{"b", "d", "f"}));
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty()); // "a" is not in the short list
    QTest::mouseClick(popup->moreButton(), Qt::LeftButton);
    EXPECT_EQ(listTexts(list->model()), (QStringList{"a", "b", "c", "d", "e", "f"}));
    EXPECT_FALSE(popup->moreButton()->isVisibleTo(popup));

    QSignalSpy activated(box, &QComboBox::activated);
    // A disabled item cannot be chosen, by mouse or Return.
    highlight(list, QStringLiteral("e"));
    releaseOnCurrent(list);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_TRUE(popup->isVisible());
    // Enabled but not selectable: Return only.
    highlight(list, QStringLiteral("f"));
    releaseOnCurrent(list);
    EXPECT_EQ(activated.count(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 5);
    EXPECT_EQ(box->currentIndex(), 5);
    EXPECT_FALSE(popup->isVisible());
    // Closing fell back to the short list.
    EXPECT_EQ(listTexts(list->model()), (QStringList{"b", "d", "f"}));

    // From the full list, the right row is chosen although the list shrinks while closing.
    box->showPopup();
    QTest::mouseClick(popup->moreButton(), Qt::LeftButton);
    highlight(list, QStringLiteral("c"));
    releaseOnCurrent(list);
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(activated.count(), 2);

    // Escape closes without changing the selection.
    box->showPopup();
    highlight(list, QStringLiteral("d"));
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(activated.count(), 2);
}

TEST(ShowMoreComboBox, PopupStaysOnTheScreen)
{
    QWidget window;
    auto* box = new ShowMoreComboBox(&window);
    fillItems(*box);
    box->setFilterFunction(&isPrimary);
    const QRect available = window.screen()->availableGeometry();
    window.setGeometry(available.right() - 60, available.bottom() - 40, 60, 30);
    box->setGeometry(0, 0, 60, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    const QRect popup = box->popup()->geometry();
    EXPECT_LE(popup.right(), available.right());
    EXPECT_LE(popup.bottom(), available.bottom());
    box->hidePopup();
}

namespace {
QHostAddress address(const char* text)
{
    return QHostAddress(QString::fromLatin1(text));
}
} // namespace

TEST(IpConfigurationWidget, SettersShowValuesWithoutSignals)
{
    IpConfigurationWidget widget;
    Ui::IpConfigurationWidget* ui = widget.ui();
    QSignalSpy dhcp(&widget, &IpConfigurationWidget::dhcpToggled);
    QSignalSpy ip(&widget, &IpConfigurationWidget::ipAddressChanged);
    QSignalSpy subnet(&widget, &IpConfigurationWidget::subnetChanged);
    QSignalSpy gateway(&widget, &IpConfigurationWidget::defaultGatewayChanged);

    widget.setIpAddress(address("10.1.2.3"));
    widget.setDefaultGateway(address("10.1.2.1"));
    EXPECT_EQ(ui->ipAddressEdit->text(), QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(ui->ipAddressEdit->isEnabled());

    widget.setSubnetMask(address("255.255.0.255"));
    EXPECT_EQ(ui->subnetMaskDisplay->text(), QStringLiteral("-"));
    EXPECT_EQ(ui->cidrPrefixEdit->currentIndex(), -1);
    EXPECT_EQ(ui->subnetMaskEdit->currentIndex(), -1);
    EXPECT_FALSE(ui->cidrPrefixEdit->isEnabled());
    EXPECT_FALSE(ui->subnetMaskEdit->isEnabled());

    widget.setSubnetMask(address("255.255.255.0"));
    EXPECT_EQ(ui->cidrPrefixEdit->currentText(), QStringLiteral("24"));
    EXPECT_EQ(ui->subnetMaskEdit->currentText(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(ui->subnetMaskDisplay->text(), QStringLiteral("255.255.255.0"));
    EXPECT_TRUE(ui->cidrPrefixEdit->isEnabled());

    widget.setDhcp(true);
    EXPECT_TRUE(ui->dhcpEdit->isChecked());
    EXPECT_FALSE(ui->ipAddressEdit->isEnabled());
    EXPECT_FALSE(ui->subnetMaskEdit->isEnabled());
    widget.setDhcp(false);
    widget.setIpAddress(QHostAddress());
    EXPECT_FALSE(ui->ipAddressEdit->isEnabled()); // a null address disables the editor

    EXPECT_EQ(dhcp.count() + ip.count() + subnet.count() + gateway.count(), 0);

    // Clearing ShowDhcp while on DHCP: static, no signal, editors as they were.
    widget.setDhcp(true);
    widget.setFlag(IpConfigurationWidget::ShowDhcp, false);
    EXPECT_FALSE(widget.dhcp());
    EXPECT_EQ(dhcp.count(), 0);
    EXPECT_FALSE(ui->subnetMaskEdit->isEnabled());
    EXPECT_TRUE(ui->dhcpEdit->isHidden());
    EXPECT_EQ(widget.focusProxy(), ui->ipAddressEdit);

    // Options: without an editable mask and with the prefix, the mask is shown as text.
    widget.setFlag(IpConfigurationWidget::EditableSubnetMask, false);
    EXPECT_EQ(ui->subnetStackedWidget->currentWidget(), ui->subnetMaskDisplay);
    widget.setFlag(IpConfigurationWidget::ShowPrefix, false);
    EXPECT_EQ(ui->subnetStackedWidget->currentWidget(), ui->subnetMaskEdit);
    EXPECT_TRUE(ui->cidrPrefixEdit->isHidden());
    widget.setFlag(IpConfigurationWidget::OptionalDefaultGateway, true);
    EXPECT_TRUE(ui->defaultGatewayEdit->testFlag(IPAddressEdit::EmptyWhenZero));
}

TEST(IpConfigurationWidget, UserChangesEmitOnce)
{
    IpConfigurationWidget widget;
    Ui::IpConfigurationWidget* ui = widget.ui();
    widget.setIpAddress(address("192.168.0.10"));
    widget.setSubnetMask(address("255.255.255.0"));
    widget.show();
    widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));

    QSignalSpy subnet(&widget, &IpConfigurationWidget::subnetChanged);
    ShowMoreComboBox* prefix = ui->cidrPrefixEdit;
    prefix->showPopup();
    ShowMoreComboBoxPopup* popup = prefix->popup();
    EXPECT_EQ(listTexts(popup->listView()->model()), (QStringList{"8", "16", "24"}));
    QTest::mouseClick(popup->moreButton(), Qt::LeftButton);
    EXPECT_EQ(popup->listView()->model()->rowCount(), 31);
    highlight(popup->listView(), QStringLiteral("20"));
    QTest::keyClick(popup->listView(), Qt::Key_Return);
    ASSERT_EQ(subnet.count(), 1);
    EXPECT_EQ(subnet.at(0).at(0).value<QHostAddress>(), address("255.255.240.0"));
    EXPECT_EQ(ui->subnetMaskEdit->currentText(), QStringLiteral("255.255.240.0"));
    EXPECT_EQ(widget.subnetMask(), address("255.255.240.0"));

    QSignalSpy dhcp(&widget, &IpConfigurationWidget::dhcpToggled);
    QTest::mouseClick(ui->dhcpEdit, Qt::LeftButton, {}, QPoint(8, ui->dhcpEdit->height() / 2));
    ASSERT_EQ(dhcp.count(), 1);
    EXPECT_TRUE(dhcp.at(0).at(0).toBool());
    EXPECT_FALSE(ui->ipAddressEdit->isEnabled());
    QTest::mouseClick(ui->staticEdit, Qt::LeftButton, {}, QPoint(8, ui->staticEdit->height() / 2));
    EXPECT_EQ(dhcp.count(), 2);
    EXPECT_TRUE(ui->ipAddressEdit->isEnabled());
    EXPECT_TRUE(ui->ipAddressEdit->hasFocus());

    QSignalSpy ip(&widget, &IpConfigurationWidget::ipAddressChanged);
    QTest::keyClicks(ui->ipAddressEdit, QStringLiteral("7"));
    ASSERT_EQ(ip.count(), 1);
    EXPECT_EQ(widget.ipAddress(), address("7.168.0.10"));
}

TEST(SearchableComboBox, FiltersAsTheUserTypesAndChoosesWithReturn)
{
    QWidget window;
    auto* box = new SearchableComboBox(&window);
    box->addItems({QStringLiteral("Alpha"), QStringLiteral("Cabbage"), QStringLiteral("ABACUS"),
                   QStringLiteral("Beta"), QStringLiteral("Crab")});
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    ASSERT_NE(model, nullptr);
    model->item(4)->setEnabled(false);
    box->setCurrentIndex(2);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    box->showPopup();
    SearchableComboBoxPopup* popup = box->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    SearchField* field = popup->searchField();
    QTest::keyClicks(field, QStringLiteral("ab"));
    EXPECT_EQ(listTexts(popup->listView()->model()),
              (QStringList{QStringLiteral("Cabbage"), QStringLiteral("ABACUS"), QStringLiteral("Crab")}));
    // The current item stays highlighted; Return picks it and still reports it.
    EXPECT_EQ(popup->listView()->currentIndex().data().toString(), QStringLiteral("ABACUS"));
    QSignalSpy activated(box, &QComboBox::activated);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(popup->isVisible());

    // Reopened: the search is empty again; Down walks to a disabled item, which cannot be chosen.
    box->showPopup();
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(popup->listView()->model()->rowCount(), 5);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(popup->listView()->currentIndex().data().toString(), QStringLiteral("Crab"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_TRUE(popup->isVisible());
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(popup->listView()->currentIndex().data().toString(), QStringLiteral("Beta"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(activated.count(), 1);

    // Spacing given after the first opening has no effect.
    box->setPopupListSpacing(7);
    box->showPopup();
    EXPECT_EQ(popup->listView()->spacing(), 0);
    box->hidePopup();
}

TEST(SearchableComboBox, PopupIsCutToTheScreen)
{
    QWidget window;
    auto* box = new SearchableComboBox(&window);
    for (int i = 0; i < 300; ++i)
        box->addItem(QStringLiteral("item %1").arg(i));
    box->setShrinkWrapPopupList(true);
    const QRect available = window.screen()->availableGeometry();
    window.setGeometry(available.left(), available.bottom() - 100, 200, 40);
    box->setGeometry(0, 0, 200, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    const QRect popup = box->popup()->geometry();
    EXPECT_LE(popup.bottom(), available.bottom());
    EXPECT_GE(popup.width(), 200);
    box->hidePopup();
}

TEST(SearchField, EscapeClearsTextOrReachesTheDialog)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new SearchField(&dialog);
    layout->addWidget(field);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search"));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    QSignalSpy up(field, &SearchField::upPressed);
    QSignalSpy down(field, &SearchField::downPressed);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(down.count(), 1);

    QTest::keyClicks(field, QStringLiteral("lamp"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
