#include "nimbet_widgets/input/ListInputWidget.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"

#include <QtCore/QStringListModel>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Entries are words without spaces.
class WordDelegate : public ListInputDelegate {
public:
    QStringListModel words;
    bool allowRemove = true;
    int resets = 0;

    QAbstractItemModel* model() const override { return const_cast<QStringListModel*>(&words); }
    bool isInputAcceptable(QLineEdit* input) const override
    {
        return !input->text().isEmpty() && !input->text().contains(u' ');
    }
    bool addFromInput(QLineEdit* input) override
    {
        const int row = words.rowCount();
        words.insertRows(row, 1);
        words.setData(words.index(row), input->text());
        input->clear();
        return true;
    }
    bool removeItem(const QModelIndex& index) override
    {
        return allowRemove && words.removeRows(index.row(), 1);
    }
    bool setItemFromInput(QLineEdit* editor, const QModelIndex& index) const override
    {
        return const_cast<QStringListModel&>(words).setData(index, editor->text());
    }
    void resetInput(QLineEdit* input) const override
    {
        ++const_cast<WordDelegate*>(this)->resets;
        input->clear();
    }
};
} // namespace

TEST(ListInputWidget, AddsAcceptableInputAndRemovesThroughTheIcon)
{
    WordDelegate delegate;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* widget = new ListInputWidget(&delegate, &window);
    auto* other = new QPushButton(QStringLiteral("other"), &window);
    layout->addWidget(widget);
    layout->addWidget(other);
    window.resize(300, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* input = widget->input();
    input->setFocus();

    EXPECT_FALSE(widget->addAction()->isEnabled());
    QTest::keyClicks(input, QStringLiteral("two words"));
    EXPECT_FALSE(widget->addAction()->isEnabled());
    QTest::keyClick(input, Qt::Key_Return); // unacceptable: nothing
    EXPECT_EQ(delegate.words.rowCount(), 0);

    input->clear();
    QTest::keyClicks(input, QStringLiteral("lamp"));
    EXPECT_TRUE(widget->addAction()->isEnabled());
    QTest::keyClick(input, Qt::Key_Return);
    input->setText(QStringLiteral("fixture"));
    widget->addAction()->trigger();
    EXPECT_EQ(delegate.words.stringList(), (QStringList{QStringLiteral("lamp"), QStringLiteral("fixture")}));
    EXPECT_EQ(input->text(), QString());

    ShrinkWrappedListView* list = widget->listView();
    const QModelIndex first = delegate.words.index(0);
    EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), first).height(), 22);
    const QRect row = list->visualRect(first);
    const QPoint onIcon(row.width() - 3 - 8, row.top() + 8);

    // A refused removal emits nothing and leaves the focus alone.
    delegate.allowRemove = false;
    other->setFocus();
    QSignalSpy removed(&delegate, &ListInputDelegate::itemRemoved);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onIcon);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_FALSE(input->hasFocus());
    EXPECT_EQ(delegate.words.rowCount(), 2);

    delegate.allowRemove = true;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 10, row.center().y()));
    EXPECT_EQ(delegate.words.rowCount(), 2); // on the text: no removal
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onIcon);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(delegate.words.stringList(), QStringList{QStringLiteral("fixture")});
    EXPECT_TRUE(input->hasFocus());
    EXPECT_FALSE(list->grab().isNull());

    // Entries are edited with the same kind of input, written back only into the delegate's model.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&window, QStyleOptionViewItem(), delegate.words.index(0)));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("lantern"));
    QStringListModel foreign(QStringList{QStringLiteral("x")});
    delegate.setModelData(line, &foreign, foreign.index(0));
    EXPECT_EQ(foreign.stringList(), QStringList{QStringLiteral("x")});
    delegate.setModelData(line, &delegate.words, delegate.words.index(0));
    EXPECT_EQ(delegate.words.stringList(), QStringList{QStringLiteral("lantern")});

    // Hiding the widget resets the input through the delegate.
    input->setText(QStringLiteral("half typed"));
    widget->hide();
    EXPECT_EQ(delegate.resets, 1);
    EXPECT_EQ(input->text(), QString());
}
