// The editable lists offscreen: the add button follows the text and the validator, the delete
// square of a row, in-place edits, the IPv4 list input over a real address model, and the pills.

#include "widgets/AbstractEditableList.h"
#include "widgets/IPAddressListInput.h"
#include "widgets/PillListView.h"

#include "nimbet_widgets/input/IPAddressEdit.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"

#include <QtCore/QStringListModel>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace {

class NamesList : public AbstractEditableList {
public:
    NamesList()
    {
        setModel(&model);
        setItemsEditable(true);
    }
    void addItem(const QString& text) override { model.setStringList(model.stringList() << text); }
    void removeItem(const QModelIndex& index) override
    {
        removed << index.row();
        model.removeRow(index.row());
    }
    void editItem(const QModelIndex& index, const QString& text) override { edits << index.row() << text; }
    QStringListModel model;
    QList<int> removed;
    QVariantList edits;
};

TEST(EditableLists, AddFollowsTextAndValidator)
{
    NamesList list;
    QRegularExpressionValidator digits(QRegularExpression(QStringLiteral("[0-9]{2,3}")));
    list.show();
    QApplication::setActiveWindow(&list);
    EXPECT_FALSE(list.addAction()->isEnabled());
    QTest::keyClick(list.lineEdit(), Qt::Key_Return); // empty: nothing added
    EXPECT_EQ(list.model.rowCount(), 0);

    list.setValidator(&digits);
    QTest::keyClicks(list.lineEdit(), QStringLiteral("7"));
    EXPECT_FALSE(list.canAdd()); // intermediate, not acceptable
    EXPECT_FALSE(list.addAction()->isEnabled());
    QTest::keyClick(list.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(list.model.rowCount(), 0);
    EXPECT_EQ(list.lineEdit()->text(), QStringLiteral("7"));
    EXPECT_TRUE(list.lineEdit()->hasFocus());

    QTest::keyClicks(list.lineEdit(), QStringLiteral("5"));
    EXPECT_TRUE(list.addAction()->isEnabled());
    list.addAction()->trigger();
    EXPECT_EQ(list.model.stringList(), QStringList{QStringLiteral("75")});
    EXPECT_TRUE(list.lineEdit()->text().isEmpty());

    list.setValidator(nullptr);
    QTest::keyClicks(list.lineEdit(), QStringLiteral("abc"));
    EXPECT_TRUE(list.addAction()->isEnabled());
}

TEST(EditableLists, DeleteSquareAndInPlaceEdits)
{
    NamesList list;
    list.model.setStringList({QStringLiteral("Front"), QStringLiteral("Back")});
    list.resize(200, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ShrinkWrappedListView* view = list.listView();
    const QRect row = view->visualRect(list.model.index(1));
    EXPECT_EQ(EditableListDelegate::deleteRect(row), QRect(row.right() - 18, row.top(), 19, 19));
    EXPECT_EQ(row.height(), 22);

    // Just outside the square: nothing; its corner: the row goes.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 19, row.top() + 5));
    EXPECT_TRUE(list.removed.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 18, row.top() + 18));
    EXPECT_EQ(list.removed, QList<int>{1});

    // In-place edits: an empty text is dropped, a text is reported and the model is left alone.
    EditableListDelegate* delegate = list.delegate();
    QLineEdit editor;
    delegate->setModelData(&editor, &list.model, list.model.index(0));
    EXPECT_TRUE(list.edits.isEmpty());
    editor.setText(QStringLiteral("Stage"));
    delegate->setModelData(&editor, &list.model, list.model.index(0));
    EXPECT_EQ(list.edits, (QVariantList{0, QStringLiteral("Stage")}));
    EXPECT_EQ(list.model.stringList(), QStringList{QStringLiteral("Front")});
}

TEST(EditableLists, RowsPaintElidedTextAndNothingForNonText)
{
    EditableListDelegate delegate;
    QStringListModel model({QStringLiteral("A very long name that cannot fit in the row at all")});
    QImage image(120, 22, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 22);
    option.palette.setColor(QPalette::Text, Qt::black);
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, QModelIndex()); // no value: nothing drawn
    }
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 22; ++y)
            ASSERT_EQ(image.pixel(x, y), QColor(Qt::white).rgb());
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0));
    }
    // The text stops before the 19 columns of the delete icon.
    for (int x = 120 - 19 + 1; x < 120 - 16; ++x)
        for (int y = 0; y < 22; ++y)
            EXPECT_EQ(image.pixel(x, y), QColor(Qt::white).rgb()) << x << "," << y;
}

TEST(EditableLists, AddressListInput)
{
    IPAddressListModel model;
    IPAddressListInputDelegate delegate(&model);
    IPAddressListInputWidget widget(&delegate);
    widget.show();
    QApplication::setActiveWindow(&widget);
    auto* input = qobject_cast<IPAddressEdit*>(widget.input());
    ASSERT_NE(input, nullptr);
    input->setFocus();

    QTest::keyClicks(input, QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(widget.addAction()->isEnabled());

    input->setAddress(0x0A000001);
    emit input->addressEdited();
    EXPECT_TRUE(widget.addAction()->isEnabled());
    widget.addAction()->trigger();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(model.index(0).data(IPAddressListModel::AddressRole).toUInt(), 0x0A000001u);
    EXPECT_EQ(input->address(), 0u);

    // The model refuses a duplicate; the input is emptied all the same.
    input->setAddress(0x0A000001);
    EXPECT_FALSE(delegate.addFromInput(input));
    EXPECT_EQ(input->address(), 0u);
    EXPECT_EQ(model.rowCount(), 1);

    // Indexes of another model are refused.
    QStringListModel other({QStringLiteral("x")});
    EXPECT_FALSE(delegate.removeItem(other.index(0)));
    IPAddressEdit editor;
    editor.setAddress(0x0A000002);
    EXPECT_FALSE(delegate.setItemFromInput(&editor, other.index(0)));
    EXPECT_TRUE(delegate.setItemFromInput(&editor, model.index(0)));
    EXPECT_FALSE(delegate.setItemFromInput(&editor, model.index(0))); // already holds it
    EXPECT_EQ(model.addresses(), QList<quint32>{0x0A000002});
    EXPECT_TRUE(delegate.removeItem(model.index(0)));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(EditableLists, PillsHalfOpaqueOnlyWhileDragged)
{
    QStringListModel model({QStringLiteral("Fixtures")});
    PillListView view;
    view.setModel(&model);
    PillDelegate* delegate = view.pillDelegate();
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 80, 22);
    option.palette.setColor(QPalette::Link, QColor(0, 0, 255));
    auto paint = [&] {
        QImage image(80, 22, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        delegate->paint(&painter, option, model.index(0));
        return image;
    };
    EXPECT_EQ(qAlpha(paint().pixel(3, 10)), 255);
    delegate->setDraggedIndexes({model.index(0)});
    EXPECT_NEAR(qAlpha(paint().pixel(3, 10)), 128, 2);
    EXPECT_EQ(delegate->sizeHint(option, model.index(0)).height(), 22);
    EXPECT_TRUE(view.dragEnabled());
    EXPECT_TRUE(view.acceptDrops());
}

} // namespace
