#include "nimbet_widgets/SplashScreen.h"
#include "nimbet_widgets/display/CommandButton.h"
#include "nimbet_widgets/display/ElidedLabel.h"

#include <QtCore/QPointer>
#include <QtGui/QHelpEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QToolTip>

#include <gtest/gtest.h>

TEST(CommandButton, TitleDescriptionAndHints)
{
    CommandButton plain;
    plain.setText(QStringLiteral("New"));
    plain.resize(300, 80);
    EXPECT_EQ(plain.sizeHint().height(), 41);
    EXPECT_GE(plain.sizeHint().width(), 152);
    EXPECT_EQ(plain.titleRect().top(), 10);
    EXPECT_EQ(plain.titleRect().left(), 13);
    EXPECT_EQ(plain.titleRect().right(), 295);
    EXPECT_EQ(plain.descriptionHeight(300), 0);
    EXPECT_GE(plain.heightForWidth(-500), 20);
    EXPECT_EQ(plain.heightForWidth(300), plain.titleHeight() + 10);

    CommandButton described;
    described.setText(QStringLiteral("Import a project"));
    described.setDescription(QStringLiteral("Brings the fixtures, groups and timelines of another project into this "
                                            "one, keeping what is already here."));
    EXPECT_GE(described.sizeHint().height(), 60);
    const int lineHeight = described.descriptionHeight(100000);
    EXPECT_GT(lineHeight, 0);
    EXPECT_GT(described.descriptionHeight(120), 2 * lineHeight); // wraps onto more lines
    EXPECT_EQ(described.heightForWidth(120), described.titleHeight() + described.descriptionHeight(120) + 10);
    EXPECT_TRUE(described.sizePolicy().hasHeightForWidth());
    described.resize(described.sizeHint());
    EXPECT_EQ(described.descriptionRect().top(), described.titleHeight());
    EXPECT_EQ(described.descriptionRect().bottom(), described.height() - 11);
    EXPECT_FALSE(described.grab().isNull());
}

TEST(ElidedLabel, ShortensInTheMiddleAndOffersTheWholeText)
{
    const QString path = QStringLiteral("/media/projects/lighting/foyer/first-floor/ceiling-wash.orchelin");
    QWidget window;
    auto* label = new ElidedLabel(path, &window);
    label->resize(120, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    label->resize(121, 20);
    ASSERT_TRUE(label->isElided());
    const QString shown = label->elidedText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/me"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("lin"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_EQ(label->property("text").toString(), path);

    QHelpEvent elided(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label, &elided);
    EXPECT_TRUE(elided.isAccepted());
    EXPECT_EQ(QToolTip::text(), path);
    QToolTip::hideText();

    label->resize(label->sizeHint().width() + 10, 20);
    EXPECT_FALSE(label->isElided());
    EXPECT_EQ(label->elidedText(), path);
    QHelpEvent full(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label, &full);
    EXPECT_FALSE(full.isAccepted()); // no tooltip of its own

    // Hints: the whole text, and no minimum width unless eliding is off.
    EXPECT_EQ(label->minimumSizeHint().width(), 0);
    label->setElideMode(Qt::ElideNone);
    EXPECT_EQ(label->minimumSizeHint(), label->sizeHint());
    label->setElideMode(Qt::ElideRight);
    label->resize(60, 20);
    EXPECT_TRUE(label->elidedText().startsWith(QStringLiteral("/me")));
    EXPECT_TRUE(label->elidedText().endsWith(QChar(0x2026)));

    const QSize hint = label->sizeHint();
    label->setText(path);
    EXPECT_EQ(label->sizeHint(), hint);
    label->clear();
    EXPECT_TRUE(label->text().isNull());
    EXPECT_LT(label->sizeHint().width(), hint.width());
}

namespace {

QPixmap picture(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(0, 0, 80, 128) : QColor(0, 0, 80));
    return QPixmap::fromImage(image);
}

} // namespace

TEST(SplashScreen, PlacesMessageAndBarOverThePicture)
{
    SplashScreen opaque(picture(500, 300, false));
    EXPECT_FALSE(opaque.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(opaque.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(opaque.qt_metacast("ProgressHandler"), static_cast<void*>(static_cast<ProgressHandler*>(&opaque)));
    opaque.setMessageMargin(24);
    opaque.setMessageTop(184);
    opaque.setProgressMargin(84);
    opaque.setProgressTop(136);
    EXPECT_EQ(opaque.messageLabel()->geometry().x(), 24);
    EXPECT_EQ(opaque.messageLabel()->geometry().width(), 452);
    EXPECT_EQ(opaque.messageLabel()->geometry().y(), 184);
    EXPECT_EQ(opaque.progressBar()->geometry(), QRect(84, 136, 332, opaque.progressBar()->sizeHint().height()));

    QSignalSpy messages(&opaque, &SplashScreen::messageChanged);
    opaque.showMessage(QStringLiteral("Orchelin 0.1.0"), Qt::AlignHCenter, QColor(77, 77, 77));
    EXPECT_FALSE(opaque.messageLabel()->isHidden());
    EXPECT_EQ(opaque.messageLabel()->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(77, 77, 77));
    opaque.clearMessage();
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("Orchelin 0.1.0"));
    EXPECT_EQ(messages.at(1).at(0).toString(), QString());
    EXPECT_TRUE(opaque.messageLabel()->isHidden());

    SplashScreen translucent(picture(40, 20, true));
    EXPECT_TRUE(translucent.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(SplashScreen, CompleteProgressHidesAndDeletesIt)
{
    QPointer<SplashScreen> splash = new SplashScreen(picture(200, 100, false));
    splash->setProgressVisible(true);
    splash->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));

    splash->beginStage(10);
    splash->setProgress(3);
    EXPECT_EQ(splash->progressBar()->text(), QStringLiteral("30%"));
    EXPECT_TRUE(splash->isVisible());
    // An indeterminate stage reports a total of 0, which is no completion.
    splash->beginIndeterminateStage();
    splash->advance();
    EXPECT_EQ(splash->progressBar()->maximum(), 0);
    EXPECT_TRUE(splash->isVisible());

    splash->reportProgress(10, 10);
    EXPECT_FALSE(splash->isVisible());
    QTRY_VERIFY(splash.isNull());
}

TEST(SplashScreen, ClickHidesItAndStagesLeftOpenDoNotReachAHalfDestroyedSplash)
{
    QPointer<SplashScreen> clicked = new SplashScreen(picture(200, 100, false));
    clicked->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clicked));
    QTest::mouseClick(clicked, Qt::LeftButton);
    QTRY_VERIFY(clicked.isNull());

    // Destroyed with stages open: the handler's final report must not touch the dying splash.
    auto* shown = new SplashScreen(picture(200, 100, false));
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    shown->beginStage(4);
    shown->beginIndeterminateStage();
    shown->advance(2);
    delete shown;
}
