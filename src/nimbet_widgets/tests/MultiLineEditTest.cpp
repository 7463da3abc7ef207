#include "nimbet_widgets/MultiLineEdit.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

TEST(MultiLineEdit, ReturnEndsEditingAndKeypadEnterAddsALine)
{
    MultiLineEdit edit(QStringLiteral("ab"));
    QSignalSpy finished(&edit, &MultiLineEdit::editingFinished);
    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("ab"));
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("ab\n"));
    EXPECT_EQ(edit.frameShape(), QFrame::Box);
    EXPECT_EQ(edit.wordWrapMode(), QTextOption::WrapAnywhere);
}

TEST(MultiLineEdit, GrowsBetweenItsLimits)
{
    QWidget parent;
    parent.resize(300, 300);
    auto* edit = new MultiLineEdit(&parent);
    edit->setGeometry(10, 50, 200, 30);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const int frame = edit->frameWidth();
    const int lineHeight = edit->fontMetrics().height();

    // Off: typing never moves it.
    edit->setPlainText(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(edit->geometry(), QRect(10, 50, 200, 30));

    // A limit range of nothing: nothing is resized.
    edit->autoResize = true;
    edit->topLimit = 120;
    edit->bottomLimit = 120;
    edit->updateSize();
    EXPECT_EQ(edit->geometry(), QRect(10, 50, 200, 30));

    // One line, anchored in the middle of the range.
    edit->topLimit = 0;
    edit->bottomLimit = 299;
    edit->anchorTop = 100;
    edit->setPlainText(QStringLiteral("one"));
    EXPECT_EQ(edit->geometry(), QRect(10, 100, 200, lineHeight + 3 * frame));

    // Too tall to fit below the anchor: pushed up so its last row is the bottom limit.
    edit->anchorTop = 260;
    edit->setPlainText(QStringLiteral("1\n2\n3\n4"));
    EXPECT_EQ(edit->geometry().bottom(), 299);
    EXPECT_GT(edit->geometry().top(), 0);

    // Taller than the whole range: the range's height, ending at the bottom limit.
    edit->anchorTop = 0;
    edit->setPlainText(QString(QStringLiteral("line\n")).repeated(60));
    EXPECT_EQ(edit->geometry().height(), 299);
    EXPECT_EQ(edit->geometry().bottom(), 299);

    // A long word wraps at the editor's width: more than one line high.
    edit->anchorTop = 100;
    edit->setPlainText(QString(200, QLatin1Char('w')));
    EXPECT_GT(edit->geometry().height(), 2 * lineHeight);
}
