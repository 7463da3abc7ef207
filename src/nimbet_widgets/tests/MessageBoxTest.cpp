// The ignorable message box (answers of its buttons, closing it, the tick) and the message
// handler that shows every message in a box of its own.

#include "nimbet_widgets/IgnorableMessageBox.h"
#include "nimbet_widgets/MessageBoxMessageHandler.h"
#include "nimbet_widgets/tests/DialogDriver.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs the box and lets the action answer it once it is shown.
int run(IgnorableMessageBox& box, std::function<void(IgnorableMessageBox*)> action)
{
    DialogDriver::whenShown<IgnorableMessageBox>(std::move(action));
    return box.exec();
}

QAbstractButton* buttonWithText(IgnorableMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttonBox()->buttons())
        if (button->text().remove(u'&') == text)
            return button;
    return nullptr;
}

} // namespace

TEST(IgnorableMessageBox, ABoxWithoutButtonsShowsOkAndAnswersItsValue)
{
    IgnorableMessageBox box;
    box.setText(QStringLiteral("Move universes?"));
    box.setInformativeText(QStringLiteral("They leave <b>Controller 1</b>."));
    QStringList texts;
    const int code = run(box, [&texts](IgnorableMessageBox* shown) {
        for (QLabel* label : shown->findChildren<QLabel*>())
            if (label->textFormat() == Qt::PlainText)
                texts << label->text();
        ASSERT_EQ(shown->buttonBox()->buttons().size(), 1);
        QTest::mouseClick(shown->buttonBox()->buttons().first(), Qt::LeftButton);
    });
    EXPECT_EQ(code, 0x400);
    EXPECT_EQ(code, int(QDialogButtonBox::Ok));
    // Both lines show their text as it is, markup included.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Move universes?"), QStringLiteral("They leave <b>Controller 1</b>.")}));
    EXPECT_TRUE(box.findChild<QLabel*>(QStringLiteral("textLabel"))->font().bold());
    EXPECT_EQ(box.windowModality(), Qt::WindowModal);
    EXPECT_FALSE(box.isVisible());
}

TEST(IgnorableMessageBox, TextButtonsAnswerTheirPositionStandardButtonsTheirValue)
{
    const struct {
        const char* press;
        int expected;
    } cases[] = {
        {"Unpatch", 0},
        {"Keep", 1},
        {"Cancel", 0x400000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        IgnorableMessageBox box;
        QPushButton* unpatch = box.addButton(QStringLiteral("Unpatch"), QDialogButtonBox::AcceptRole);
        box.addButton(QStringLiteral("Keep"), QDialogButtonBox::ActionRole);
        box.addStandardButton(QDialogButtonBox::Cancel);
        const int code = run(box, [&c](IgnorableMessageBox* shown) {
            QTest::mouseClick(buttonWithText(shown, QLatin1String(c.press)), Qt::LeftButton);
        });
        EXPECT_EQ(code, c.expected);
        EXPECT_EQ(box.clickedButton() == unpatch, c.expected == 0);
    }
    IgnorableMessageBox yesNo;
    for (auto button : {QDialogButtonBox::Yes, QDialogButtonBox::No, QDialogButtonBox::Cancel})
        yesNo.addStandardButton(button);
    EXPECT_EQ(run(yesNo, [](IgnorableMessageBox* shown) {
                  QTest::mouseClick(shown->buttonBox()->button(QDialogButtonBox::No), Qt::LeftButton);
              }),
              int(QDialogButtonBox::No));
}

TEST(IgnorableMessageBox, ClosingWithoutAButtonAnswersTheRejectButtonNeverATextButton)
{
    // Escape and the window's close button both close the box without a button.
    const std::function<void(IgnorableMessageBox*)> closers[] = {
        [](IgnorableMessageBox* shown) { QTest::keyClick(shown, Qt::Key_Escape); },
        [](IgnorableMessageBox* shown) { shown->close(); },
    };
    for (const auto& close : closers) {
        IgnorableMessageBox withCancel;
        withCancel.addButton(QStringLiteral("Enable"), QDialogButtonBox::AcceptRole);
        withCancel.addStandardButton(QDialogButtonBox::Cancel);
        EXPECT_EQ(run(withCancel, close), int(QDialogButtonBox::Cancel));
        EXPECT_EQ(withCancel.clickedButton(), nullptr);

        IgnorableMessageBox textOnly;
        textOnly.addButton(QStringLiteral("Enable"), QDialogButtonBox::AcceptRole);
        textOnly.addButton(QStringLiteral("Later"), QDialogButtonBox::RejectRole);
        EXPECT_EQ(run(textOnly, close), -1);
    }
}

TEST(IgnorableMessageBox, TheTickSurvivesExec)
{
    IgnorableMessageBox box;
    box.addButton(QStringLiteral("Search"), QDialogButtonBox::AcceptRole);
    EXPECT_FALSE(box.isIgnoreChecked());
    EXPECT_EQ(box.ignoreCheckBox()->text(), QStringLiteral("Don't show this again"));
    const int code = run(box, [](IgnorableMessageBox* shown) {
        QTest::mouseClick(shown->ignoreCheckBox(), Qt::LeftButton);
        QTest::mouseClick(buttonWithText(shown, QStringLiteral("Search")), Qt::LeftButton);
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(box.isIgnoreChecked());
    // A click outside a running exec answers nothing.
    box.buttonClicked(box.buttonBox()->buttons().first());
    EXPECT_TRUE(box.isIgnoreChecked());
}

TEST(MessageBoxMessageHandler, EveryMessageOpensItsOwnBoxInTurn)
{
    MessageBoxMessageHandler handler(QStringLiteral("Open Project"), QStringLiteral("The project could not be read."));
    MessageHandler& sink = handler;
    struct Seen {
        QStringList texts;
        bool parentless = false;
        bool plainDetail = false;
    };
    const auto answer = [](Seen* seen) {
        DialogDriver::whenShown<QMessageBox>([seen](QMessageBox* box) {
            seen->texts << box->windowTitle() << box->text() << box->informativeText();
            seen->parentless = box->parentWidget() == nullptr;
            auto* detail = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            seen->plainDetail = detail && detail->textFormat() == Qt::PlainText;
            QTest::keyClick(box, Qt::Key_Return);
        });
    };
    Seen first;
    Seen second;
    answer(&first);
    sink.handleStringMessage(QStringLiteral("Missing <i>clip</i> a.mov"));
    answer(&second);
    // The caption is not shown.
    sink.handleCaptionedMessage(QStringLiteral("Media"), QStringLiteral("Missing clip b.mov"));
    EXPECT_EQ(first.texts, (QStringList{QStringLiteral("Open Project"), QStringLiteral("The project could not be read."),
                                       QStringLiteral("Missing <i>clip</i> a.mov")}));
    EXPECT_EQ(second.texts, (QStringList{QStringLiteral("Open Project"), QStringLiteral("The project could not be read."),
                                        QStringLiteral("Missing clip b.mov")}));
    EXPECT_TRUE(first.parentless);
    EXPECT_TRUE(first.plainDetail);
}
