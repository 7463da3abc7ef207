#include "nimbet_widgets/input/IPAddressEdit.h"

#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {
// An editor in a shown, active window with the keyboard focus.
struct FocusedEditor {
    QWidget window;
    IPAddressEdit* edit;
    QPushButton* other;

    explicit FocusedEditor(quint32 address = 0)
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new IPAddressEdit(address, &window);
        other = new QPushButton(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(edit->hasFocus());
    }
    void type(const char* keys) { QTest::keyClicks(edit, QString::fromLatin1(keys)); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(edit, key, modifiers); }
};

quint32 ip(int a, int b, int c, int d)
{
    return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d);
}
} // namespace

TEST(IPAddressEdit, DigitsFillAnOctetAndSpillIntoTheNext)
{
    FocusedEditor f;
    EXPECT_EQ(f.edit->selectedText(), QStringLiteral("0")); // octet 0 selected on focus
    QSignalSpy edited(f.edit, &IPAddressEdit::addressEdited);
    f.type("192");
    EXPECT_EQ(f.edit->text(), QStringLiteral("192.0.0.0"));
    f.type("1"); // a fourth digit starts the next octet
    EXPECT_EQ(f.edit->text(), QStringLiteral("192.1.0.0"));
    EXPECT_EQ(f.edit->currentOctet(), 1);
    EXPECT_EQ(f.edit->address(), ip(192, 1, 0, 0));
    EXPECT_EQ(edited.count(), 4); // 1, 19, 192, then octet 1 = 1

    f.edit->setAddress(ip(192, 0, 0, 0));
    f.key(Qt::Key_Right);
    f.type("25");
    f.type("3"); // 253 fits
    EXPECT_EQ(f.edit->text(), QStringLiteral("192.253.0.0"));
    f.key(Qt::Key_Right);
    f.type("25");
    f.type("6"); // 256 would not: 6 starts the next octet
    EXPECT_EQ(f.edit->text(), QStringLiteral("192.253.25.6"));
    EXPECT_EQ(f.edit->currentOctet(), 3);
    f.type("9"); // at the last octet a spilling digit is dropped
    EXPECT_EQ(f.edit->text(), QStringLiteral("192.253.25.69"));
    f.type("9");
    EXPECT_EQ(f.edit->text(), QStringLiteral("192.253.25.69"));
    EXPECT_EQ(f.edit->address(), ip(192, 253, 25, 69));
}

TEST(IPAddressEdit, ZeroOctetMovesOnAndDotsCannotBeDeleted)
{
    FocusedEditor f(ip(10, 0, 0, 1));
    f.key(Qt::Key_Right); // octet 1, "0" selected
    f.key(Qt::Key_Period); // cursor at the end of the octet: moves on
    EXPECT_EQ(f.edit->currentOctet(), 2);
    f.key(Qt::Key_Left);
    f.edit->deselect();
    f.edit->setCursorPosition(4); // behind the 0 of octet 1
    f.type("7");
    EXPECT_EQ(f.edit->text(), QStringLiteral("10.0.7.1"));
    EXPECT_EQ(f.edit->currentOctet(), 2);

    // A digit typed over a selection wider than the octet replaces the current octet only.
    f.edit->selectAll();
    f.type("3");
    EXPECT_EQ(f.edit->text(), QStringLiteral("10.0.3.1"));
    f.edit->setSelection(1, 4); // "0.0." across two dots: the current octet is replaced
    f.type("4");
    EXPECT_EQ(f.edit->text(), QStringLiteral("10.0.4.1"));

    // Letters, Delete, Home are swallowed; the text keeps its dots.
    f.type("ab");
    f.key(Qt::Key_Delete);
    f.key(Qt::Key_Home);
    EXPECT_EQ(f.edit->text(), QStringLiteral("10.0.4.1"));
}

TEST(IPAddressEdit, BackspaceZeroesTheOctetThenMovesLeft)
{
    FocusedEditor f(ip(192, 168, 1, 2));
    f.key(Qt::Key_Right);
    ASSERT_EQ(f.edit->selectedText(), QStringLiteral("168"));
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.edit->text(), QStringLiteral("192.0.1.2"));
    EXPECT_EQ(f.edit->selectedText(), QStringLiteral("0"));
    EXPECT_EQ(f.edit->currentOctet(), 1);
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.edit->text(), QStringLiteral("0.0.1.2"));
    EXPECT_EQ(f.edit->selectedText(), QStringLiteral("0"));
    EXPECT_EQ(f.edit->currentOctet(), 0);
    EXPECT_EQ(f.edit->address(), ip(0, 0, 1, 2));
    f.key(Qt::Key_Backspace); // nothing further left
    EXPECT_EQ(f.edit->text(), QStringLiteral("0.0.1.2"));

    // Undo walks back through both octet changes.
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.edit->address(), ip(192, 0, 1, 2));
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.edit->address(), ip(192, 168, 1, 2));
    EXPECT_EQ(f.edit->text(), QStringLiteral("192.168.1.2"));
    f.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.edit->address(), ip(192, 0, 1, 2));

    // Backspace over the whole text clears the address in one undoable step.
    f.edit->selectAll();
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.edit->text(), QStringLiteral("0.0.0.0"));
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.edit->address(), ip(192, 0, 1, 2));
}

TEST(IPAddressEdit, MulticastRuleAppliesWhenTheOctetIsLeft)
{
    FocusedEditor f;
    f.edit->setFlag(IPAddressEdit::Multicast, true);
    EXPECT_EQ(f.edit->text(), QStringLiteral("224.0.0.0"));
    EXPECT_EQ(f.edit->undoStack()->count(), 0);
    f.edit->setFocus();
    f.edit->setSelection(0, 3);
    QSignalSpy edited(f.edit, &IPAddressEdit::addressEdited);
    f.type("10");
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(f.edit->text(), QStringLiteral("10.0.0.0"));
    const int steps = f.edit->undoStack()->count();
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.edit->text(), QStringLiteral("224.0.0.0"));
    EXPECT_EQ(f.edit->address(), ip(224, 0, 0, 0));
    EXPECT_EQ(edited.count(), 2); // silently
    EXPECT_EQ(f.edit->undoStack()->count(), steps);
}

TEST(IPAddressEdit, FixedLastTwoOctetsAndEmptyWhenZero)
{
    FocusedEditor f(ip(10, 1, 2, 3));
    f.edit->setFlag(IPAddressEdit::FixedLastTwoOctets, true);
    EXPECT_EQ(f.edit->address(), ip(10, 1, 255, 255));
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.edit->currentOctet(), 1);

    IPAddressEdit empty;
    empty.setFlag(IPAddressEdit::EmptyWhenZero, true);
    EXPECT_EQ(empty.text(), QString());
    empty.setAddress(ip(1, 2, 3, 4));
    EXPECT_EQ(empty.text(), QStringLiteral("1.2.3.4"));
    empty.setAddress(0);
    EXPECT_EQ(empty.text(), QString());

    FocusedEditor g;
    g.other->setFocus();
    g.edit->setFlag(IPAddressEdit::EmptyWhenZero, true);
    EXPECT_EQ(g.edit->text(), QString());
    g.edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(g.edit->text(), QStringLiteral("0.0.0.0"));
    g.other->setFocus();
    EXPECT_EQ(g.edit->text(), QString());
}

TEST(IPAddressEdit, PasteTakesAnOctetOrAWholeAddressOnly)
{
    FocusedEditor f(ip(192, 168, 1, 2));
    QClipboard* clipboard = QGuiApplication::clipboard();
    f.key(Qt::Key_Right); // octet 1 current

    clipboard->setText(QStringLiteral("10.0.0.1"));
    QSignalSpy edited(f.edit, &IPAddressEdit::addressEdited);
    f.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit->address(), ip(10, 0, 0, 1));
    EXPECT_EQ(f.edit->selectedText(), QStringLiteral("10")); // octet 0 selected
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(f.edit->undoStack()->count(), 1);

    // Undo restores the address and reselects the octet that was current.
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.edit->address(), ip(192, 168, 1, 2));
    EXPECT_EQ(f.edit->currentOctet(), 1);
    EXPECT_EQ(f.edit->selectedText(), QStringLiteral("168"));

    f.key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(f.edit->undoStack()->index(), 1);
    EXPECT_EQ(f.edit->address(), ip(10, 0, 0, 1));
    f.key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(f.edit->undoStack()->canRedo());

    // Refused texts change nothing, add no step and keep the redo step.
    edited.clear();
    const QString refused[] = {QStringLiteral("300"),          QStringLiteral("junk"),
                               QStringLiteral("1.2.3"),        QStringLiteral("1.2.3.4.5"),
                               QStringLiteral(" 7"),           QStringLiteral("+7"),
                               QStringLiteral("256.1.1.1"),    QStringLiteral("1.2.3.4\n"),
                               QString(100000, QChar(u'9')),   QString()};
    for (const QString& text : refused) {
        clipboard->setText(text);
        f.key(Qt::Key_V, Qt::ControlModifier);
        f.edit->paste();
        EXPECT_EQ(f.edit->address(), ip(192, 168, 1, 2)) << text.left(20).toStdString();
        EXPECT_EQ(f.edit->text(), QStringLiteral("192.168.1.2"));
    }
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(f.edit->undoStack()->count(), 1);
    EXPECT_TRUE(f.edit->undoStack()->canRedo());

    // A single number goes into the current octet.
    clipboard->setText(QStringLiteral("77"));
    f.edit->paste();
    EXPECT_EQ(f.edit->address(), ip(192, 77, 1, 2));
}

TEST(IPAddressEdit, UndoShortcutsBelongToTheEditorWhileFocused)
{
    FocusedEditor f(ip(1, 2, 3, 4));
    int applicationUndos = 0;
    int applicationRedos = 0;
    auto* undo = new QAction(&f.window);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(undo, &QAction::triggered, [&] { ++applicationUndos; });
    auto* redo = new QAction(&f.window);
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QObject::connect(redo, &QAction::triggered, [&] { ++applicationRedos; });
    f.window.addAction(undo);
    f.window.addAction(redo);

    f.type("9");
    ASSERT_EQ(f.edit->address(), ip(9, 2, 3, 4));
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.edit->address(), ip(1, 2, 3, 4));
    f.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.edit->address(), ip(9, 2, 3, 4));
    EXPECT_EQ(applicationUndos, 0);
    EXPECT_EQ(applicationRedos, 0);

    // Elsewhere the application's shortcuts work.
    f.other->setFocus();
    QTest::keyClick(f.other, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(applicationRedos, 1);
}

TEST(IPAddressEdit, SetAddressEmptiesTheUndoStackAndNeverEmits)
{
    FocusedEditor f;
    QSignalSpy edited(f.edit, &IPAddressEdit::addressEdited);
    f.type("5");
    EXPECT_EQ(f.edit->undoStack()->count(), 1);
    f.edit->setAddress(ip(8, 8, 4, 4));
    f.edit->setFlag(IPAddressEdit::Multicast, true);
    EXPECT_EQ(f.edit->undoStack()->count(), 0);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(f.edit->address(), ip(224, 8, 4, 4));
}

TEST(IPAddressEdit, ContextMenuOffersTheEditorsOwnSteps)
{
    FocusedEditor f(ip(1, 2, 3, 4));
    QGuiApplication::clipboard()->setText(QStringLiteral("5.6.7.8"));
    f.type("9");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), f.edit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(f.edit, &event);
    auto* menu = f.edit->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    QList<bool> enabled;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        enabled << action->isEnabled();
    }
    EXPECT_EQ(texts, (QStringList{"&Undo", "&Redo", "&Copy", "&Paste", "Select All"}));
    EXPECT_EQ(enabled, (QList<bool>{true, false, false, true, true}));
    menu->actions().at(0)->trigger(); // Undo
    EXPECT_EQ(f.edit->address(), ip(1, 2, 3, 4));
    menu->close();

    // After an edit, focus coming back from a pop-up keeps the current octet.
    f.key(Qt::Key_Right);
    f.type("7");
    ASSERT_EQ(f.edit->currentOctet(), 1);
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(f.edit, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(f.edit, &in);
    EXPECT_EQ(f.edit->currentOctet(), 1);
    f.other->setFocus();
    f.edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.edit->currentOctet(), 0);
}
