// Containers of the widget kit, shown offscreen with real events: the sectioned sheet's sticky
// headers and animated scrolling, the splitter's handles, the shrink-wrapped stack, the smooth
// resizing container and the reorderable container's drags.

#include "nimbet_widgets/containers/NimbetSplitter.h"
#include "nimbet_widgets/containers/ReorderableWidgetContainer.h"
#include "nimbet_widgets/containers/SectionedWidget.h"
#include "nimbet_widgets/containers/ShrinkWrappedStackedWidget.h"
#include "nimbet_widgets/containers/SmoothResizingContainer.h"

#include <QtCore/QMimeData>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Sections with 20-pixel headers over painted bodies; records what it is asked to paint.
class Sheet : public SectionedWidget {
public:
    explicit Sheet(std::vector<int> heights)
        : m_heights(std::move(heights))
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    struct Painted {
        int section;
        QRect rect;
        QPoint origin;
    };
    std::vector<Painted> painted;
    QRect emptyArea;
    std::vector<int> m_heights;

    std::vector<Painted> paint()
    {
        painted.clear();
        emptyArea = QRect();
        viewport()->repaint();
        return painted;
    }

protected:
    int contentWidth() const override { return 600; }
    int sectionCount() const override { return int(m_heights.size()); }
    int sectionHeight(int index) const override { return m_heights.at(size_t(index)); }
    QWidget* createHeader(int) override
    {
        auto* header = new QWidget;
        header->setFixedHeight(20);
        return header;
    }
    bool updateHeader(int, QWidget*) override { return true; }
    void paintSection(int index, QPainter* painter, const QRect& rect) override
    {
        painted.push_back({index, rect, painter->transform().map(QPoint(0, 0))});
    }
    void paintEmptyArea(QPainter* painter, const QRect& rect) override
    {
        emptyArea = rect.translated(painter->transform().map(QPoint(0, 0)) - rect.topLeft());
    }
};

// A sheet shown inside a host window, so that its resizes take effect at once.
struct Hosted {
    QWidget host;
    Sheet* sheet;
    explicit Hosted(std::vector<int> heights)
        : sheet(new Sheet(std::move(heights)))
    {
        sheet->setParent(&host);
        host.resize(400, 400);
        sheet->setGeometry(0, 0, 300, 150);
        host.show();
        // Painting needs the window on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        sheet->rebuildSections();
    }
};

// A widget whose hints the test sets.
class Sized : public QWidget {
public:
    explicit Sized(QSize hint, QSize minimum = QSize(30, 10), QWidget* parent = nullptr)
        : QWidget(parent)
        , m_hint(hint)
        , m_minimum(minimum)
    {
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_minimum; }
    void setHint(QSize hint)
    {
        m_hint = hint;
        updateGeometry();
    }

private:
    QSize m_hint;
    QSize m_minimum;
};

void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(SectionedWidget, HeadersStickToTheTopUntilTheirSectionEndsPushesThemOut)
{
    Hosted hostedSheet({100, 100, 100});
    Sheet* sheet = hostedSheet.sheet;
    EXPECT_EQ(sheet->contentHeight(), 360);
    EXPECT_EQ(sheet->verticalScrollBar()->maximum(), 360 - 150);
    EXPECT_EQ(sheet->header(0)->width(), 300);

    sheet->verticalScrollBar()->setValue(50);
    EXPECT_EQ(sheet->header(0)->y(), 0);
    EXPECT_EQ(sheet->header(1)->y(), 70);
    auto painted = sheet->paint();
    ASSERT_EQ(painted.size(), 2u);
    // The first visible body row lies just below the pinned header.
    EXPECT_EQ(painted[0].section, 0);
    EXPECT_EQ(painted[0].rect, QRect(QPoint(0, 50), QPoint(299, 99)));
    EXPECT_EQ(painted[0].origin.y() + painted[0].rect.top(), 20);
    EXPECT_EQ(painted[1].section, 1);
    EXPECT_EQ(painted[1].rect, QRect(QPoint(0, 0), QPoint(299, 59)));

    // Within one header height of its end the section pushes its header up.
    sheet->verticalScrollBar()->setValue(110);
    EXPECT_EQ(sheet->header(0)->y(), -10);
    EXPECT_EQ(sheet->header(1)->y(), 10);

    // Horizontal scrolling moves bodies, never headers.
    sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sheet->horizontalScrollBar()->setValue(40);
    painted = sheet->paint();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted[0].rect.left(), 40);
    EXPECT_EQ(painted[0].origin.x(), -40);
    EXPECT_EQ(sheet->header(1)->x(), 0);
}

TEST(SectionedWidget, EmptyAreaNullHeadersAndTheLastSectionToTop)
{
    Hosted hostedEmpty({});
    Sheet* empty = hostedEmpty.sheet;
    empty->paint();
    EXPECT_EQ(empty->emptyArea, QRect(0, 0, 300, 150));

    Hosted hostedSheet({40, 30});
    Sheet* sheet = hostedSheet.sheet;
    EXPECT_EQ(sheet->verticalScrollBar()->maximum(), 0);
    sheet->paint();
    EXPECT_EQ(sheet->emptyArea, QRect(0, 110, 300, 40));
    sheet->setScrollLastSectionToTop(true);
    // The last section (20 + 30) can reach the top: 150 - 50 more pixels of range.
    EXPECT_EQ(sheet->verticalScrollBar()->maximum(), 110 + 100 - 150);

    // Invalid indexes are ignored; a removed section takes its header along.
    sheet->sectionRemoved(5);
    sheet->sectionRemoved(-1);
    sheet->sectionInserted(7);
    EXPECT_EQ(sheet->header(2), nullptr);
    EXPECT_EQ(sheet->headerHeight(-3), 0);
    QPointer<QWidget> first = sheet->header(0);
    sheet->m_heights.erase(sheet->m_heights.begin());
    sheet->sectionRemoved(0);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(sheet->contentHeight(), 50);

    // Resizing the height only leaves header widths alone but recomputes the range.
    sheet->setScrollLastSectionToTop(false);
    sheet->m_heights = {200};
    sheet->sectionsChanged();
    sheet->resize(300, 100);
    EXPECT_EQ(sheet->header(0)->width(), 300);
    EXPECT_EQ(sheet->verticalScrollBar()->maximum(), 220 - 100);
    sheet->resize(250, 100);
    EXPECT_EQ(sheet->header(0)->width(), 250);
}

TEST(SectionedWidget, ScrollToSectionAnimatesShortAndLongDistances)
{
    Hosted hostedSheet(std::vector<int>(10, 100));
    Sheet* sheet = hostedSheet.sheet;
    QPropertyAnimation* animation = sheet->scrollAnimation();
    QSignalSpy finished(animation, &QAbstractAnimation::finished);

    sheet->scrollToSection(1, false);
    EXPECT_EQ(animation->duration(), 100);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::InOutQuint);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(sheet->verticalScrollBar()->value(), 120);
    EXPECT_EQ(sheet->header(1)->y(), 0);

    sheet->scrollToSection(5, false);
    EXPECT_EQ(animation->duration(), 500);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    // A layout change stops a running animation.
    sheet->sectionsChanged();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);

    sheet->scrollToSection(-1, true);
    EXPECT_EQ(sheet->verticalScrollBar()->value(), sheet->verticalScrollBar()->maximum());
    sheet->scrollToSection(3, true);
    EXPECT_EQ(sheet->verticalScrollBar()->value(), 360);
}

TEST(NimbetSplitter, AHandleSizesOnlyItsWidgetAndReportsOncePerRelease)
{
    NimbetSplitter splitter;
    std::vector<Sized*> columns;
    for (int i = 0; i < 3; ++i) {
        columns.push_back(new Sized(QSize(60, 20), QSize(30, 10), &splitter));
        columns.back()->setFixedWidth(80);
        EXPECT_EQ(splitter.addWidget(columns.back()), 2 * i);
    }
    splitter.resize(500, 50);
    splitter.show();
    settle();
    QWidget* handle = splitter.handleOf(columns[0]);
    ASSERT_NE(handle, nullptr);
    const int handleWidth = handle->width();
    const int x2 = columns[2]->x();
    QSignalSpy moved(&splitter, &NimbetSplitter::splitterMoved);

    sendMouse(handle, QEvent::MouseButtonPress, QPoint(1, 5), Qt::LeftButton, Qt::LeftButton);
    // Towards the widget's own left edge: it stops at its minimum width.
    for (int target : {60, 20, -40}) {
        const QPoint global = splitter.mapToGlobal(QPoint(target + 1, 5));
        sendMouse(handle, QEvent::MouseMove, handle->mapFromGlobal(global), Qt::NoButton, Qt::LeftButton);
        settle();
    }
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(columns[0]->width(), 30);
    // The later widgets keep their widths and move with the handle.
    EXPECT_EQ(columns[1]->width(), 80);
    EXPECT_EQ(columns[2]->width(), 80);
    EXPECT_EQ(columns[2]->x(), x2 - 50);
    EXPECT_EQ(handle->width(), handleWidth);
    sendMouse(handle, QEvent::MouseButtonRelease, QPoint(1, 5), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).value<QWidget*>(), columns[0]);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 30);
}

TEST(NimbetSplitter, HandlesFollowTheirWidgets)
{
    auto splitter = std::make_unique<NimbetSplitter>();
    auto* a = new Sized(QSize(60, 20), QSize(30, 10), splitter.get());
    auto* b = new Sized(QSize(60, 20), QSize(30, 10), splitter.get());
    splitter->addWidget(a);
    splitter->addWidget(b);
    splitter->show();
    QPointer<QWidget> handleA = splitter->handleOf(a);
    ASSERT_FALSE(handleA.isNull());
    EXPECT_TRUE(handleA->isVisible());
    a->hide();
    EXPECT_FALSE(handleA->isVisible());
    a->show();
    EXPECT_TRUE(handleA->isVisible());
    QPointer<QWidget> handleB = splitter->handleOf(b);
    delete a;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(handleA.isNull());
    EXPECT_EQ(splitter->layout()->count(), 3);
    splitter.reset();
    EXPECT_TRUE(handleB.isNull());
}

TEST(ShrinkWrappedStackedWidget, HintsFollowTheCurrentPageUnlessFullSize)
{
    ShrinkWrappedStackedWidget stack;
    EXPECT_EQ(stack.sizeHint(), QSize(0, 0));
    EXPECT_EQ(stack.minimumSizeHint(), QSize(0, 0));
    auto* narrow = new Sized(QSize(50, 20), QSize(40, 15));
    auto* wide = new Sized(QSize(200, 100), QSize(150, 80));
    stack.addWidget(narrow);
    stack.addWidget(wide);
    EXPECT_EQ(stack.sizeHint(), QSize(50, 20));
    EXPECT_EQ(stack.minimumSizeHint(), QSize(40, 15));
    stack.setCurrentIndex(1);
    EXPECT_EQ(stack.sizeHint(), QSize(200, 100));

    stack.setFullSizeOrientations(Qt::Horizontal);
    stack.setCurrentIndex(0);
    EXPECT_EQ(stack.sizeHint(), QSize(200, 20));
    EXPECT_EQ(stack.minimumSizeHint().width(), stack.QWidget::minimumSizeHint().width());
    EXPECT_EQ(stack.minimumSizeHint().height(), 15);

    stack.setFullSizeOrientations({});
    // An explicit minimum wins; an ignored dimension needs nothing; a page that cannot shrink
    // needs its hint.
    narrow->setMinimumWidth(120);
    EXPECT_EQ(stack.minimumSizeHint().width(), 120);
    narrow->setMinimumWidth(0);
    narrow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    EXPECT_EQ(stack.minimumSizeHint(), QSize(0, 20));
}

TEST(SmoothResizingContainer, SmallChangesApplyAtOnceLargeOnesAnimate)
{
    QWidget host;
    host.resize(400, 400);
    SmoothResizingContainer& container = *new SmoothResizingContainer(&host);
    EXPECT_FALSE(container.sizeHint().isValid());
    auto* content = new Sized(QSize(100, 50));
    container.setWidget(content);
    EXPECT_EQ(container.sizeHint(), QSize(100, 50));
    host.show();
    EXPECT_EQ(container.sizeHint(), QSize(100, 50));
    QPropertyAnimation* animation = container.sizeAnimation();

    content->setHint(QSize(105, 50));
    settle();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(container.sizeHint(), QSize(105, 50));

    QSignalSpy finished(animation, &QAbstractAnimation::finished);
    content->setHint(QSize(105, 56));
    settle();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->duration(), 200);
    EXPECT_EQ(container.targetSizeHint(), QSize(105, 56));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(container.sizeHint(), QSize(105, 56));

    // The widget fills the container but never goes below its minimum.
    container.resize(300, 5);
    EXPECT_EQ(content->size(), QSize(300, 10));

    // Hidden content needs no room; the same widget again changes nothing; a deleted one is
    // forgotten.
    content->hide();
    container.updateTargetSize(false);
    EXPECT_EQ(container.sizeHint(), QSize(0, 0));
    container.setWidget(content);
    EXPECT_EQ(container.widget(), content);
    delete content;
    EXPECT_EQ(container.widget(), nullptr);
}

namespace {

class Item : public ReorderableWidget {
public:
    explicit Item(ReorderableWidgetContainer* container)
        : ReorderableWidget(container)
    {
        setFixedHeight(40);
    }
};

// Takes dropped navigation buttons.
class Bar : public ReorderableWidgetContainer {
public:
    bool refuse = false;

protected:
    bool canAcceptFormat(const QString& format) const override
    {
        return format == QLatin1String("application/x-orchelin-nav-button");
    }
    QWidget* createWidget(const QMimeData*) override { return refuse ? nullptr : new Item(nullptr); }
};

struct Column {
    Bar container;
    std::vector<Item*> items;
    Column()
    {
        for (int i = 0; i < 3; ++i)
            items.push_back(new Item(&container));
        container.resize(200, 300);
        container.show();
        settle();
    }
    // Moves the pressed item so that its top lands at top (inner-widget coordinates).
    void dragTo(Item* item, int top)
    {
        sendMouse(item, QEvent::MouseMove, QPoint(5, 5 + top - item->y()), Qt::NoButton, Qt::LeftButton);
        settle();
    }
};

} // namespace

TEST(ReorderableWidgetContainer, DraggingPastANeighboursMidpointMovesTheGap)
{
    Column column;
    ReorderableWidgetContainer& container = column.container;
    EXPECT_EQ(container.count(), 3);
    QSignalSpy reordered(&container, &ReorderableWidgetContainer::widgetReordered);
    Item* first = column.items[0];

    // Less than the start distance: no drag, and the release emits nothing.
    sendMouse(first, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    sendMouse(first, QEvent::MouseMove, QPoint(5, 5 + QApplication::startDragDistance() - 1), Qt::NoButton,
              Qt::LeftButton);
    EXPECT_FALSE(container.isDragging());
    sendMouse(first, QEvent::MouseButtonRelease, QPoint(5, 6), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(reordered.count(), 0);

    sendMouse(first, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    column.dragTo(first, 15);
    EXPECT_TRUE(container.isDragging());
    EXPECT_TRUE(first->isDragging());
    EXPECT_EQ(container.dropIndex(), 0);
    // Before the second item's middle the gap stays; past it, it moves behind that item.
    column.dragTo(first, 19);
    EXPECT_EQ(container.dropIndex(), 0);
    column.dragTo(first, 21);
    EXPECT_EQ(container.dropIndex(), 1);
    EXPECT_EQ(first->y(), 21);
    // The dragged item stays inside the inner widget.
    column.dragTo(first, -100);
    EXPECT_EQ(first->y(), 0);
    column.dragTo(first, 10000);
    EXPECT_EQ(first->y(), container.innerWidget()->height() - 40);
    EXPECT_EQ(container.dropIndex(), 2);
    column.dragTo(first, 50);
    EXPECT_EQ(container.dropIndex(), 1);
    sendMouse(first, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(reordered.count(), 1);
    EXPECT_EQ(reordered.at(0), (QVariantList{0, 1}));
    EXPECT_EQ(container.indexOf(column.items[1]), 0);
    EXPECT_EQ(first->index(), 1);
    EXPECT_FALSE(container.isDragging());

    // Dropped back where it started: nothing is reported.
    sendMouse(first, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    column.dragTo(first, 70);
    column.dragTo(first, 45);
    sendMouse(first, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(reordered.count(), 1);
    EXPECT_EQ(first->index(), 1);
}

TEST(ReorderableWidgetContainer, ExternalDropsTakeOnlyTheirOwnFormat)
{
    Column column;
    Bar& container = column.container;
    QSignalSpy dropped(&container, &ReorderableWidgetContainer::widgetDropped);
    QMimeData foreign;
    foreign.setText(QStringLiteral("plain"));
    QMimeData button;
    button.setData(QStringLiteral("application/x-orchelin-nav-button"), "1");

    // Drops are switched off: even the container's own format is ignored.
    QDragEnterEvent off(QPoint(5, 50), Qt::CopyAction, &button, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.viewport(), &off);
    EXPECT_FALSE(off.isAccepted());
    container.setAcceptDrops(true);

    QDragEnterEvent alien(QPoint(5, 50), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.viewport(), &alien);
    EXPECT_FALSE(alien.isAccepted());
    QDropEvent alienDrop(QPointF(5, 50), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.viewport(), &alienDrop);
    EXPECT_EQ(container.count(), 3);
    EXPECT_FALSE(container.isDragging());

    QDragEnterEvent enter(QPoint(5, 50), Qt::CopyAction, &button, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(container.isDragging());
    EXPECT_EQ(container.dropIndex(), 1);
    QDropEvent drop(QPointF(5, 50), Qt::CopyAction, &button, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.viewport(), &drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toInt(), 1);
    EXPECT_EQ(container.count(), 4);
    EXPECT_FALSE(container.isDragging());
    EXPECT_EQ(container.indexOf(column.items[1]), 2);

    // A refused widget leaves the container as it was and closes the gap.
    container.refuse = true;
    QDragEnterEvent again(QPoint(5, 10), Qt::CopyAction, &button, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.viewport(), &again);
    QDropEvent refused(QPointF(5, 10), Qt::CopyAction, &button, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(container.count(), 4);
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_FALSE(container.isDragging());
    EXPECT_EQ(container.dropIndex(), -1);
}

TEST(ReorderableWidgetContainer, RemovalsAreReportedUntilTheContainerGoes)
{
    auto container = std::make_unique<ReorderableWidgetContainer>();
    EXPECT_EQ(container->count(), 0);
    std::vector<Item*> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(new Item(container.get()));
    int removedIndex = -1;
    const ReorderableWidget* removedWidget = nullptr;
    int removals = 0;
    QObject watcher;
    QObject::connect(container.get(), &ReorderableWidgetContainer::widgetRemoved, &watcher,
                     [&](int index, const ReorderableWidget* widget) {
                         ++removals;
                         removedIndex = index;
                         removedWidget = widget;
                     });
    delete items[1];
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(removedIndex, 1);
    EXPECT_EQ(removedWidget, items[1]);
    EXPECT_EQ(container->count(), 2);
    EXPECT_EQ(container->widgetAt(1), items[2]);
    EXPECT_EQ(container->widgetAt(2), nullptr);
    EXPECT_EQ(container->indexOf(nullptr), -1);

    // Moving to another container, detaching.
    ReorderableWidgetContainer other;
    items[2]->setContainer(&other, 5);
    EXPECT_EQ(items[2]->index(), 0);
    EXPECT_EQ(container->count(), 1);
    items[2]->detach();
    EXPECT_EQ(items[2]->index(), -1);
    EXPECT_EQ(other.count(), 0);
    delete items[2];
    EXPECT_EQ(removals, 1);

    container.reset();
    EXPECT_EQ(removals, 1);
}
