// The shared colour picker in its popover, the application's picker flavour, the button handler,
// the colour button delegate, and the popover and breadcrumb painters.

#include "SharedWidgetsFixture.h"

#include "nimbet_widgets/colour/ColourButton.h"
#include "nimbet_widgets/colour/ColourSwatch.h"
#include "nimbet_widgets/popover/Popover.h"
#include "widgets/BrevixBreadcrumbDelegate.h"
#include "widgets/BrevixColourPicker.h"
#include "widgets/BrevixPopoverWidgetDelegate.h"
#include "widgets/ColourButtonDelegate.h"
#include "widgets/ColourPickerWidget.h"
#include "widgets/ColourPopoverHandler.h"
#include "widgets/timeline/BrevixColourChaseEditor.h"

#include <QtCore/QMimeData>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <vector>

using namespace SharedWidgetsTest;

namespace {

void deleteClosed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Everything one control saw of the picker.
struct CallbackLog {
    std::vector<RGBData> changes;
    std::vector<RGBData> closes;
    ColourPickerWidget::Callback changed()
    {
        return [this](const RGBData& c) { changes.push_back(c); };
    }
    ColourPickerWidget::Callback closed()
    {
        return [this](const RGBData& c) { closes.push_back(c); };
    }
};

class ColourPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useDarkTheme();
        window = std::make_unique<QWidget>();
        window->resize(800, 700);
        first = new ColourButton(window.get());
        first->setGeometry(10, 10, 40, 24);
        first->setColour(RGBData(200, 10, 10));
        second = new ColourButton(window.get());
        second->setGeometry(100, 10, 40, 24);
        second->setColour(RGBData(10, 200, 10));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        swatch.activate();
    }
    void TearDown() override
    {
        Popover::closeAll();
        deleteClosed();
        ColourPickerWidget::destroySharedInstance();
        swatch.deactivate();
    }

    TemporaryPreferences prefs;
    ColourSwatch swatch;
    std::unique_ptr<QWidget> window;
    ColourButton* first = nullptr;
    ColourButton* second = nullptr;
};

} // namespace

TEST_F(ColourPickerTest, OpeningForASecondControlEndsTheFirstUseOnce)
{
    CallbackLog a;
    CallbackLog b;
    const Popover::Handle handleA =
        ColourPickerWidget::show(first, Qt::BottomEdge, a.changed(), a.closed(), false, false);
    ASSERT_TRUE(handleA.isOpen());
    ColourPickerWidget* picker = ColourPickerWidget::sharedInstance();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->colour(), RGBData(200, 10, 10));
    EXPECT_TRUE(a.changes.empty()) << "showing the control's own colour is no change";

    const RGBData dragged(120, 40, 60);
    picker->picker()->setColour(dragged);
    ASSERT_EQ(a.changes.size(), 1u);
    EXPECT_EQ(a.changes.back(), dragged);

    const Popover::Handle handleB =
        ColourPickerWidget::show(second, Qt::BottomEdge, b.changed(), b.closed(), false, false);
    ASSERT_TRUE(handleB.isOpen());
    EXPECT_FALSE(handleA.isOpen());
    ASSERT_EQ(a.closes.size(), 1u) << "the first control's use ends exactly once";
    EXPECT_EQ(a.closes.front(), dragged);
    EXPECT_EQ(a.changes.size(), 1u) << "no further change reaches the first control";
    EXPECT_EQ(picker->colour(), RGBData(10, 200, 10));
    EXPECT_EQ(swatch.colours().front(), dragged) << "the finished colour is a recent colour";

    picker->picker()->setColour(RGBData(1, 2, 3));
    EXPECT_EQ(a.changes.size(), 1u);
    ASSERT_EQ(b.changes.size(), 1u);
    Popover::closeAll();
    ASSERT_EQ(b.closes.size(), 1u);
    EXPECT_EQ(b.closes.front(), RGBData(1, 2, 3));
    EXPECT_EQ(a.closes.size(), 1u);
}

TEST_F(ColourPickerTest, ClosingOnAMixedColourCallsAndRecordsNothing)
{
    const std::list<RGBData> before = swatch.colours();
    CallbackLog log;
    RGBData mixed; // only alpha and temperature defined
    ASSERT_EQ(mixed.flags(), 0x18);
    const Popover::Handle handle =
        ColourPickerWidget::show(mixed, window.get(), QRect(10, 10, 40, 24), Qt::BottomEdge, log.changed(),
                                 log.closed(), false, false);
    ASSERT_TRUE(handle.isOpen());
    Popover::closeAll();
    EXPECT_TRUE(log.closes.empty());
    EXPECT_TRUE(log.changes.empty());
    EXPECT_EQ(swatch.colours(), before);
}

TEST_F(ColourPickerTest, AnEmptyChangeCallbackRecoloursTheButtonLive)
{
    ColourPickerWidget::show(first, Qt::BottomEdge, {}, {}, false, false);
    ColourPickerWidget::sharedInstance()->picker()->setColour(RGBData(5, 6, 7));
    EXPECT_EQ(first->colour(), RGBData(5, 6, 7));
}

TEST_F(ColourPickerTest, CallbacksOfADestroyedCallerAreNeverCalledAndThePickerSurvives)
{
    auto* editor = new QWidget(window.get());
    editor->setGeometry(200, 200, 200, 100);
    auto* button = new ColourButton(editor);
    button->setGeometry(5, 5, 40, 24);
    button->setColour(RGBData(9, 9, 9));
    editor->show();
    auto log = std::make_shared<CallbackLog>();
    ASSERT_TRUE(ColourPickerWidget::show(button, Qt::BottomEdge, log->changed(), log->closed(), false, false).isOpen());
    ColourPickerWidget* picker = ColourPickerWidget::sharedInstance();
    picker->picker()->setColour(RGBData(50, 60, 70));
    ASSERT_EQ(log->changes.size(), 1u);

    delete editor;
    deleteClosed();
    EXPECT_EQ(Popover::openCount(), 0);
    EXPECT_TRUE(log->closes.empty()) << "the caller is gone: its close callback must not run";
    EXPECT_EQ(log->changes.size(), 1u);
    ASSERT_EQ(ColourPickerWidget::sharedInstance(), picker) << "the shared picker survives its anchor";
    EXPECT_EQ(picker->parent(), nullptr);

    // And serves the next control normally.
    CallbackLog next;
    ASSERT_TRUE(ColourPickerWidget::show(first, Qt::BottomEdge, next.changed(), next.closed(), false, false).isOpen());
    Popover::closeAll();
    EXPECT_EQ(next.closes.size(), 1u);
}

TEST_F(ColourPickerTest, TheWholeAnchorWindowGoingAwayKeepsThePicker)
{
    auto other = std::make_unique<QWidget>();
    other->resize(400, 400);
    auto* button = new ColourButton(other.get());
    button->setGeometry(5, 5, 40, 24);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    ASSERT_TRUE(ColourPickerWidget::show(button, Qt::BottomEdge, {}, {}, false, false).isOpen());
    QPointer<ColourPickerWidget> picker = ColourPickerWidget::sharedInstance();
    other.reset();
    deleteClosed();
    EXPECT_FALSE(picker.isNull());
}

TEST_F(ColourPickerTest, ColourModelAndViewAreSharedByEveryPickerAndRemembered)
{
    BrevixColourPicker one;
    BrevixColourPicker two;
    EXPECT_EQ(one.colourModel(), ColourModel::Rgb);
    EXPECT_EQ(one.view(), ColourPicker::PickerView);

    one.setColourModel(ColourModel::Cmy);
    EXPECT_EQ(two.colourModel(), ColourModel::Cmy);
    EXPECT_EQ(prefs.preferences->value(BrevixPreferences::ColourPickerColourModel).toInt(), 0);
    two.setView(ColourPicker::SlidersView);
    EXPECT_EQ(one.view(), ColourPicker::SlidersView);
    EXPECT_EQ(prefs.preferences->value(BrevixPreferences::ColourPickerView).toInt(), 1);

    prefs.reopen();
    BrevixColourPicker later;
    EXPECT_EQ(later.colourModel(), ColourModel::Cmy);
    EXPECT_EQ(later.view(), ColourPicker::SlidersView);
}

TEST_F(ColourPickerTest, HandlerReportsEveryChangeAndTakesColoursSilently)
{
    ColourPopoverHandler handler;
    handler.button()->setParent(window.get());
    handler.button()->setGeometry(300, 10, 40, 24);
    handler.button()->show();
    QSignalSpy reports(&handler, &ColourPopoverHandler::colourChanged);
    handler.setColour(qRgba(10, 20, 30, 255));
    EXPECT_EQ(reports.count(), 0);
    EXPECT_EQ(handler.colour(), qRgba(10, 20, 30, 255));

    QTest::mouseClick(handler.button(), Qt::LeftButton);
    ASSERT_TRUE(handler.handle().isOpen());
    auto* picker = qobject_cast<ColourPickerWidget*>(handler.handle().widget());
    ASSERT_NE(picker, nullptr);
    picker->picker()->setColour(RGBData(40, 50, 60));
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.last().at(0).value<QRgb>(), qRgba(40, 50, 60, 255));

    handler.setColour(qRgba(70, 80, 90, 255));
    EXPECT_EQ(reports.count(), 1) << "a colour set from outside is not reported";
    EXPECT_EQ(picker->colour(), RGBData(70, 80, 90));
    EXPECT_EQ(handler.button()->colour(), RGBData(70, 80, 90));

    Popover::closeAll();
    ASSERT_EQ(reports.count(), 2) << "closing reports the final colour once";
    EXPECT_EQ(reports.last().at(0).value<QRgb>(), qRgba(70, 80, 90, 255));
}

TEST_F(ColourPickerTest, ChaseStepFollowsItsPickerAndOnlyItsStepUpdatesIt)
{
    BrevixColourChaseEditor chase(window.get());
    chase.setGeometry(10, 300, 200, 50);
    chase.setStepCount(3);
    for (int i = 0; i < 3; ++i)
        chase.setStepColour(i, RGBData(quint8(10 * i), 0, 0));
    chase.show();
    QSignalSpy changes(&chase, &ColourChaseEditor::colourChanged);
    QTest::mouseClick(chase.stepButton(1), Qt::LeftButton);
    ASSERT_TRUE(chase.pickerHandle().isOpen());
    EXPECT_EQ(chase.editedStep(), 1);
    ColourPickerWidget* picker = ColourPickerWidget::sharedInstance();
    EXPECT_EQ(picker->colour(), RGBData(10, 0, 0));

    picker->picker()->setColour(RGBData(0, 99, 0));
    EXPECT_EQ(chase.stepColour(1), RGBData(0, 99, 0));
    ASSERT_EQ(changes.count(), 1);

    chase.setStepColour(1, RGBData(0, 0, 77));
    EXPECT_EQ(picker->colour(), RGBData(0, 0, 77)) << "the open picker follows its step";
    chase.setStepColour(2, RGBData(1, 1, 1));
    EXPECT_EQ(picker->colour(), RGBData(0, 0, 77)) << "another step leaves the picker alone";
}

TEST(ColourButtonDelegateTest, UnselectedItemsLookSmallerOnlyWhileASelectionExists)
{
    QStandardItemModel model;
    for (int i = 0; i < 3; ++i) {
        auto* item = new QStandardItem;
        item->setData(i, ColourButtonDelegate::ObjectIdRole);
        item->setData(QVariant::fromValue(RGBData(quint8(50 * i), 0, 0)), ColourButtonDelegate::ColourRole);
        model.appendRow(item);
    }
    auto* none = new QStandardItem;
    none->setData(-1, ColourButtonDelegate::ObjectIdRole);
    model.appendRow(none);
    QListView view;
    view.setModel(&model);
    auto* delegate = new ColourButtonDelegate(&view);
    view.setItemDelegate(delegate);

    QPixmap target(64, 64);
    QPainter painter(&target);
    const auto paintRow = [&](int row, bool selected) {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = QRect(0, 0, 32, 32);
        if (selected)
            option.state |= QStyle::State_Selected;
        delegate->paint(&painter, option, model.index(row, 0));
    };
    paintRow(1, false);
    EXPECT_EQ(delegate->button()->borderWidth(), 4);
    EXPECT_EQ(delegate->button()->colour(), RGBData(50, 0, 0));

    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    paintRow(1, false);
    EXPECT_EQ(delegate->button()->borderWidth(), 7);
    paintRow(0, true);
    EXPECT_EQ(delegate->button()->borderWidth(), 4);
    EXPECT_TRUE(delegate->button()->isChecked());

    paintRow(3, false);
    const QColor button = view.palette().color(QPalette::Button);
    EXPECT_EQ(delegate->button()->colour(),
              RGBData(quint8(button.red()), quint8(button.green()), quint8(button.blue())));
    EXPECT_EQ(delegate->sizeHint({}, model.index(0, 0)), delegate->button()->sizeHint());
}

// ---- Popover frame ------------------------------------------------------------------------------

TEST(PopoverDelegateTest, ClosableContentSitsLowerAndTheCloseSquareHits)
{
    useDarkTheme();
    BrevixPopoverWidgetDelegate delegate;
    delegate.setArrowEdge(Qt::TopEdge);
    const QMargins plain = delegate.contentsMargins(false);
    const QMargins closable = delegate.contentsMargins(true);
    EXPECT_EQ(plain, QMargins(13, 23, 13, 13));
    EXPECT_EQ(closable.top() - plain.top(), 12);
    EXPECT_EQ(closable.left(), plain.left());

    // The square's left edge is at width - right margin - 13 - 12, its top at top margin + 13.
    const QRect frame(0, 0, 200, 150);
    const int left = 200 - 0 - 13 - 12;
    const int top = 10 + 13;
    const struct {
        QPoint point;
        bool hit;
    } cases[] = {
        {{left, top}, true},          {{left + 11, top + 11}, true}, {{left + 5, top + 5}, true},
        {{left - 1, top}, false},     {{left, top - 1}, false},      {{left + 12, top}, false},
        {{left + 11, top + 12}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(delegate.isOverCloseButton(frame, c.point), c.hit) << c.point.x() << "," << c.point.y();

    delegate.setArrowEdge(Qt::LeftEdge);
    EXPECT_EQ(delegate.contentsMargins(false), QMargins(23, 13, 13, 13));
    delegate.setArrowEdge(Qt::RightEdge);
    EXPECT_FALSE(delegate.isOverCloseButton(frame, {left, 13}));
    EXPECT_TRUE(delegate.isOverCloseButton(frame, {left - 10, 13}));
}

TEST(PopoverDelegateTest, LeftEdgeFrameLeavesTheArrowStrip)
{
    useDarkTheme();
    BrevixPopoverWidgetDelegate delegate;
    delegate.setArrowEdge(Qt::LeftEdge);
    QImage image(120, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        delegate.paint(&painter, image.rect(), Qt::LeftEdge, 0, true, false);
    }
    // The strip left of x = 10 holds only the arrow, vertically centred (rows 36 to 64).
    for (int y : {5, 20, 80, 95})
        EXPECT_EQ(qAlpha(image.pixel(3, y)), 0) << "row " << y;
    EXPECT_GT(qAlpha(image.pixel(15, 50)), 0) << "the arrow reaches across the strip";
    // The frame starts at x = 10.
    EXPECT_GT(qAlpha(image.pixel(17, 20)), 0);
    EXPECT_EQ(qAlpha(image.pixel(14, 20)), 0) << "the frame image is transparent outside its rounded box";
}

// ---- Breadcrumbs ----------------------------------------------------------------------------------

namespace {

class BreadcrumbDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.resize(400, 30);
        for (const char* name : {"Root", "Folder", "Sub"})
            bar.push(QString::fromLatin1(name), QVariant());
        delegate.acceptedMimeTypes = {QStringLiteral("application/x-test-item")};
        delegate.install(&bar);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        mime.setData(QStringLiteral("application/x-test-item"), "1");
    }

    QPoint centreOf(int index) const
    {
        for (int x = 0; x < bar.width(); ++x)
            if (bar.indexAt(QPoint(x, 15)) == index) {
                int end = x;
                while (end < bar.width() && bar.indexAt(QPoint(end, 15)) == index)
                    ++end;
                return {(x + end) / 2, 15};
            }
        ADD_FAILURE() << "no crumb " << index;
        return {};
    }

    void dragTo(int index, bool enter = false)
    {
        const QPoint p = centreOf(index);
        if (enter) {
            QDragEnterEvent e(p, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&bar, &e);
        }
        QDragMoveEvent move(p, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
    }

    BreadcrumbWidget bar;
    BrevixBreadcrumbDelegate delegate;
    QMimeData mime;
};

} // namespace

TEST_F(BreadcrumbDrag, RestingOnACrumbOpensItMovingOnRestartsLeavingCancels)
{
    QSignalSpy clicks(&bar, &BreadcrumbWidget::breadcrumbClicked);
    dragTo(2, true);
    EXPECT_FALSE(delegate.isSpringRunning()) << "the last crumb never springs open";

    dragTo(0);
    EXPECT_TRUE(delegate.isSpringRunning());
    dragTo(1);
    EXPECT_EQ(delegate.springIndex(), 1);
    ASSERT_TRUE(clicks.wait(3000));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.first().at(0).toInt(), 1) << "moving on restarted the wait for the new crumb";
    EXPECT_EQ(delegate.springIndex(), -1);

    dragTo(0);
    EXPECT_TRUE(delegate.isSpringRunning());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&bar, &leave);
    EXPECT_FALSE(delegate.isSpringRunning());
    EXPECT_FALSE(clicks.wait(1300)) << "leaving cancels the spring";
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(BreadcrumbDrag, CrumbsAreLinkColouredAndHighlightOnlyWhenNotLast)
{
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Link, QColor(0, 0, 255));
    palette.setColor(QPalette::LinkVisited, QColor(255, 0, 0));
    bar.setPalette(palette);
    QFont font = bar.font();
    font.setPixelSize(20);
    bar.setFont(font);
    const auto dominant = [&](int position, int state, BreadcrumbWidget& widget) {
        QImage image(60, 30, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paintItem(&painter, image.rect(), QStringLiteral("WWW"), QIcon(), position, state, &widget);
        painter.end();
        int red = 0;
        int blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                red += qRed(p) > 200 && qBlue(p) < 100;
                blue += qBlue(p) > 200 && qRed(p) < 100;
            }
        return red > blue ? QStringLiteral("visited") : (blue > 0 ? QStringLiteral("link") : QStringLiteral("none"));
    };
    EXPECT_EQ(dominant(0, QStyle::State_None, bar), "link");
    EXPECT_EQ(dominant(0, QStyle::State_MouseOver, bar), "visited");
    EXPECT_EQ(dominant(1, QStyle::State_Sunken, bar), "visited");
    EXPECT_EQ(dominant(2, QStyle::State_MouseOver, bar), "link");

    BreadcrumbWidget single;
    single.setPalette(palette);
    single.setFont(font);
    single.push(QStringLiteral("Only"), QVariant());
    EXPECT_EQ(dominant(0, QStyle::State_MouseOver, single), "link") << "a lone crumb stays in Link colour";
}
