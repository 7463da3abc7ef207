// The steering of wheel and mouse events, with real widgets and a recording delivery.

#include "orchelin/EventRouter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Recorder {
    std::vector<QObject*> receivers;
    EventRouter::Delivery delivery()
    {
        return [this](QObject* receiver, QEvent*) {
            receivers.push_back(receiver);
            return true;
        };
    }
};

QWheelEvent plainWheel()
{
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

} // namespace

TEST(EventRouter, AWheelTurnStaysWithAViewThatCannotScrollUntilTheNextMoveKeyOrFocus)
{
    QScrollArea area;
    area.resize(200, 200);
    area.setWidget(new QWidget);
    area.widget()->resize(50, 50); // nothing to scroll
    QWidget* view = area.viewport();
    QWidget other;
    EventRouter router;
    Recorder recorder;

    QWheelEvent wheel = plainWheel();
    router.route(view, &wheel, recorder.delivery());
    EXPECT_EQ(router.wheelTarget(), view);

    const auto wheelTo = [&](QWidget* receiver) {
        QWheelEvent next = plainWheel();
        router.route(receiver, &next, recorder.delivery());
        return recorder.receivers.back();
    };
    EXPECT_EQ(wheelTo(&other), view);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    router.route(&other, &key, recorder.delivery());
    EXPECT_EQ(router.wheelTarget(), nullptr);
    EXPECT_EQ(wheelTo(&other), &other);

    wheelTo(view);
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    router.route(&other, &move, recorder.delivery());
    EXPECT_EQ(wheelTo(&other), &other);

    wheelTo(view);
    QFocusEvent focus(QEvent::FocusIn);
    router.route(&other, &focus, recorder.delivery());
    EXPECT_EQ(wheelTo(&other), &other);
}

TEST(EventRouter, AWheelOverAScrollableViewOrAGoneTargetIsNotSteered)
{
    QScrollArea area;
    area.resize(100, 100);
    area.setWidget(new QWidget);
    area.widget()->resize(1000, 1000);
    area.show();
    QWidget other;
    EventRouter router;
    Recorder recorder;
    QWheelEvent wheel = plainWheel();
    router.route(area.viewport(), &wheel, recorder.delivery());
    EXPECT_EQ(router.wheelTarget(), nullptr);

    // A target destroyed meanwhile is forgotten.
    auto inner = std::make_unique<QScrollArea>();
    QWheelEvent first = plainWheel();
    router.route(inner->viewport(), &first, recorder.delivery());
    ASSERT_EQ(router.wheelTarget(), inner->viewport());
    inner.reset();
    QWheelEvent next = plainWheel();
    router.route(&other, &next, recorder.delivery());
    EXPECT_EQ(recorder.receivers.back(), &other);
}

TEST(EventRouter, APressGrabsTheMouseUntilTheLastButtonIsReleased)
{
    QWidget pressed;
    QWidget other;
    EventRouter router;
    Recorder recorder;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    router.route(&pressed, &press, recorder.delivery());
    QMouseEvent move(QEvent::MouseMove, QPointF(), QPointF(), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    router.route(&other, &move, recorder.delivery());
    EXPECT_EQ(recorder.receivers.back(), &pressed);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    router.route(&other, &release, recorder.delivery());
    EXPECT_EQ(recorder.receivers.back(), &pressed);
    EXPECT_EQ(router.mouseGrabTarget(), nullptr);
    router.route(&other, &move, recorder.delivery());
    EXPECT_EQ(recorder.receivers.back(), &other);
}
