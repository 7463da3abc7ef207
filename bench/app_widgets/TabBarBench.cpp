// A document tab bar of 200 tabs: a repaint (goal under 5 ms) and one drag step (goal under
// 1 ms). Debug + ASan on a loaded 8-core machine: repaint 2.5 ms, drag step 8 us.
#include "widgets/BrevixTabBar.h"
#include "widgets/BrevixTabBarModel.h"

#include <benchmark/benchmark.h>

#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>

namespace {

void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

struct Bar {
    Bar()
    {
        model.tabsClosable = model.tabsMovable = true;
        for (int i = 0; i < 200; ++i)
            model.addTab(QStringLiteral("Timeline %1").arg(i + 1));
        bar.setModel(&model);
        bar.resize(1600, bar.sizeHint().height());
    }
    BrevixTabBarModel model;
    BrevixTabBar bar;
};

void repaint200(benchmark::State& state)
{
    Bar b;
    QPixmap target(b.bar.size());
    b.bar.render(&target);
    for (auto _ : state)
        b.bar.render(&target);
}
BENCHMARK(repaint200)->Unit(benchmark::kMillisecond);

void dragStep200(benchmark::State& state)
{
    Bar b;
    const QRect first = b.bar.tabRect(0);
    const QPoint start = first.center();
    send(&b.bar, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    int x = start.x() + 20;
    send(&b.bar, QEvent::MouseMove, QPoint(x, start.y()), Qt::NoButton, Qt::LeftButton);
    int direction = 1;
    for (auto _ : state) {
        // Back and forth across the first few tabs: each step may exchange one neighbour.
        x += direction * 7;
        if (x > start.x() + 300 || x < start.x())
            direction = -direction;
        send(&b.bar, QEvent::MouseMove, QPoint(x, start.y()), Qt::NoButton, Qt::LeftButton);
    }
    send(&b.bar, QEvent::MouseButtonRelease, QPoint(x, start.y()), Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(dragStep200)->Unit(benchmark::kMicrosecond);

} // namespace

// The application lives on main's stack: the mouse events register a pointing device that must
// go before Qt's own globals do at exit.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
