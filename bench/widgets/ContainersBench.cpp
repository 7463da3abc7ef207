// Containers under load: one scroll frame of a sectioned sheet of 512 sections (header layout and
// paint; goal under 8 ms), and one drag frame among 100 reorderable widgets (goal 60 frames per
// second, under 16.7 ms).
#include "nimbet_widgets/containers/ReorderableWidgetContainer.h"
#include "nimbet_widgets/containers/SectionedWidget.h"

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

namespace {

// A patch-sheet-like grid: 512 universes, each a 20-pixel header over 32 rows of 16 cells.
class PatchSheet : public SectionedWidget {
public:
    PatchSheet() { rebuildSections(); }

protected:
    int contentWidth() const override { return 16 * 48; }
    int sectionCount() const override { return 512; }
    int sectionHeight(int) const override { return 32 * 18; }
    QWidget* createHeader(int index) override
    {
        auto* header = new QLabel(QStringLiteral("Universe %1").arg(index + 1));
        header->setAutoFillBackground(true);
        header->setFixedHeight(20);
        return header;
    }
    bool updateHeader(int, QWidget*) override { return true; }
    void paintSection(int index, QPainter* painter, const QRect& rect) override
    {
        const int firstRow = rect.top() / 18;
        const int lastRow = std::min(rect.bottom() / 18, 31);
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = 0; column < 16; ++column) {
                const QRect cell(column * 48, row * 18, 47, 17);
                painter->fillRect(cell, (row + column + index) % 2 ? Qt::lightGray : Qt::white);
                painter->drawText(cell, Qt::AlignCenter, QString::number(row * 16 + column + 1));
            }
    }
};

void sectionedSheetScrollFrame(benchmark::State& state)
{
    benchApplication();
    PatchSheet sheet;
    sheet.resize(800, 600);
    sheet.show();
    if (!QTest::qWaitForWindowExposed(&sheet))
        state.SkipWithError("the sheet was never shown");
    QScrollBar* bar = sheet.verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + 37) % bar->maximum();
        bar->setValue(value);
        sheet.viewport()->repaint();
    }
}
BENCHMARK(sectionedSheetScrollFrame)->Unit(benchmark::kMillisecond);

class Item : public ReorderableWidget {
public:
    explicit Item(ReorderableWidgetContainer* container)
        : ReorderableWidget(container)
    {
        setFixedHeight(30);
        setAutoFillBackground(true);
    }
};

void send(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void reorderableDragFrame(benchmark::State& state)
{
    benchApplication();
    ReorderableWidgetContainer container;
    std::vector<Item*> items;
    for (int i = 0; i < 100; ++i)
        items.push_back(new Item(&container));
    container.resize(300, 3200);
    container.show();
    if (!QTest::qWaitForWindowExposed(&container))
        state.SkipWithError("the container was never shown");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    Item* dragged = items[0];
    send(dragged, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    int top = 0;
    int step = 7;
    for (auto _ : state) {
        top += step;
        if (top > 2900 || top < 0)
            step = -step;
        // One frame: the move, the gap's layout and the repaint.
        send(dragged, QEvent::MouseMove, QPoint(5, 5 + top - dragged->y()), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        container.viewport()->repaint();
    }
    send(dragged, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(reorderableDragFrame)->Unit(benchmark::kMillisecond);

} // namespace
