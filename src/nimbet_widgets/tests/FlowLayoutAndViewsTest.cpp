// The flow layout's rows, the decorated delegate's decorations and the centred icon grid view.

#include "nimbet_widgets/layouts/FlowLayout.h"
#include "nimbet_widgets/views/CenteredIconGridView.h"
#include "nimbet_widgets/views/DecoratedDelegate.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace {

QWidget* fixed(QWidget* parent, int width, int height)
{
    auto* widget = new QWidget(parent);
    widget->setFixedSize(width, height);
    return widget;
}

} // namespace

TEST(FlowLayout, ItemsWrapIntoRowsWhenTheNextWouldCrossTheRightEdge)
{
    QWidget panel;
    auto* layout = new FlowLayout(&panel, 0, 2, 2);
    std::vector<QWidget*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(fixed(nullptr, 40, 20));
        layout->insertWidget(-1, items.back());
    }
    layout->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(items[0]->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(items[1]->geometry(), QRect(42, 0, 40, 20));
    EXPECT_EQ(items[2]->geometry(), QRect(0, 22, 40, 20));
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->heightForWidth(100), 42);
    EXPECT_EQ(layout->heightForWidth(200), 20);
    EXPECT_EQ(layout->minimumSize(), QSize(40, 20));
    EXPECT_EQ(layout->sizeHint(), layout->minimumSize());
    EXPECT_EQ(layout->expandingDirections(), Qt::Orientations());

    // An item wider than the area sits alone on its row and overflows.
    QWidget* wide = fixed(nullptr, 150, 10);
    layout->insertWidget(1, wide);
    layout->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(wide->geometry(), QRect(0, 22, 150, 10));
    EXPECT_EQ(items[1]->geometry(), QRect(0, 34, 40, 20));
    EXPECT_EQ(items[2]->geometry(), QRect(42, 34, 40, 20));

    // Out-of-range positions, null widgets and the parent itself change nothing.
    const int count = layout->count();
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    EXPECT_EQ(layout->itemAt(count), nullptr);
    EXPECT_EQ(layout->takeAt(-1), nullptr);
    EXPECT_EQ(layout->takeAt(count), nullptr);
    layout->insertWidget(0, nullptr);
    layout->insertWidget(0, &panel);
    EXPECT_EQ(layout->count(), count);
    delete layout->takeAt(1);
    EXPECT_EQ(layout->count(), count - 1);
}

TEST(FlowLayout, MarginsAndSpacings)
{
    FlowLayout empty(3, 4, 5);
    EXPECT_EQ(empty.minimumSize(), QSize(5, 5));
    EXPECT_EQ(empty.heightForWidth(100), 6);
    // Without a parent a negative spacing has no default.
    FlowLayout loose(0, -1, -1);
    EXPECT_EQ(loose.horizontalSpacing(), -1);
    QWidget panel;
    auto* inherited = new FlowLayout(&panel, 0, -1, -1);
    EXPECT_EQ(inherited->horizontalSpacing(), panel.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &panel));
    EXPECT_EQ(empty.horizontalSpacing(), 4);
    EXPECT_EQ(empty.verticalSpacing(), 5);
}

namespace {

class Recorder : public DecoratedDelegate::Decoration {
public:
    Recorder(int w, int h, int* clicks)
        : m_clicks(clicks)
    {
        width = w;
        height = h;
    }
    ~Recorder() override { ++destroyed; }
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) override {}
    bool clicked(QMouseEvent*, const QModelIndex&) override
    {
        ++*m_clicks;
        return true;
    }
    static inline int destroyed = 0;

private:
    int* m_clicks;
};

bool release(DecoratedDelegate::Delegate& delegate, const QRect& row, QPoint at)
{
    QStyleOptionViewItem option;
    option.rect = row;
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(at), QPointF(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    return delegate.editorEvent(&event, nullptr, option, QModelIndex());
}

} // namespace

TEST(DecoratedDelegate, ALeftDecorationIsHitOnlyOverItself)
{
    DecoratedDelegate::Delegate delegate;
    EXPECT_EQ(delegate.leftWidth(), 0);
    EXPECT_EQ(delegate.minimumHeight(), 0);
    int clicks = 0;
    delegate.setLeftDecoration(std::make_unique<Recorder>(16, 16, &clicks));
    EXPECT_EQ(delegate.leftWidth(), 2 * 2 + 16);
    EXPECT_EQ(delegate.minimumHeight(), 16 + 2 * 2);
    const QRect row(10, 100, 200, 30);
    const int middle = (row.top() + row.bottom()) / 2;
    const struct {
        int dx;
        int dy;
        bool hit;
    } cases[] = {
        {2, 0, false}, {3, 0, true}, {18, 0, true}, {19, 0, false}, {10, 8, true}, {10, -8, true}, {10, 9, false},
        // Between the decorations, on the item content.
        {100, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        const int before = clicks;
        EXPECT_EQ(release(delegate, row, QPoint(row.left() + c.dx, middle + c.dy)), c.hit);
        EXPECT_EQ(clicks - before, c.hit ? 1 : 0);
    }
    // Only releases count.
    QStyleOptionViewItem option;
    option.rect = row;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(row.left() + 10, middle), QPointF(), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(delegate.editorEvent(&press, nullptr, option, QModelIndex()));

    // A right decoration sits at the row's far end.
    int rightClicks = 0;
    delegate.setRightDecoration(std::make_unique<Recorder>(10, 10, &rightClicks));
    EXPECT_TRUE(release(delegate, row, QPoint(row.left() + 200 - 3, middle)));
    EXPECT_FALSE(release(delegate, row, QPoint(row.left() + 200 - 12 - 1, middle)));
    EXPECT_EQ(rightClicks, 1);

    // Setting the decorations again destroys the old ones.
    const int destroyedBefore = Recorder::destroyed;
    delegate.setLeftDecorations({});
    EXPECT_EQ(Recorder::destroyed, destroyedBefore + 1);
    EXPECT_EQ(delegate.leftWidth(), 0);
    delegate.setSpacing(3, 5);
    EXPECT_EQ(delegate.rightWidth(), 2 * 3 + 10);
    EXPECT_EQ(delegate.minimumHeight(), 10 + 2 * 5);
}

TEST(DecoratedDelegate, HoverIconPaintsOnlyUnderTheMouseAndIgnoresClicks)
{
    QPixmap red(8, 8);
    red.fill(Qt::red);
    DecoratedDelegate::HoverIcon icon(QIcon(red), QSize(8, 8));
    EXPECT_EQ(icon.width, 8);
    EXPECT_EQ(icon.height, 8);
    QImage canvas(8, 8, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QStyleOptionViewItem option;
    {
        QPainter painter(&canvas);
        icon.paint(&painter, option, QModelIndex());
    }
    EXPECT_EQ(canvas.pixelColor(4, 4), QColor(Qt::white));
    option.state |= QStyle::State_MouseOver;
    {
        QPainter painter(&canvas);
        icon.paint(&painter, option, QModelIndex());
    }
    EXPECT_EQ(canvas.pixelColor(4, 4), QColor(Qt::red));
    EXPECT_FALSE(icon.clicked(nullptr, QModelIndex()));

    // Without decorations the delegate sizes rows like the base delegate.
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Row")));
    QListView view;
    DecoratedDelegate::Delegate delegate;
    QStyledItemDelegate plain;
    QStyleOptionViewItem viewOption;
    viewOption.initFrom(&view);
    EXPECT_EQ(delegate.sizeHint(viewOption, model.index(0, 0)), plain.sizeHint(viewOption, model.index(0, 0)));
}

namespace {

class Grid : public CenteredIconGridView {
public:
    Grid()
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    using CursorAction = QAbstractItemView::CursorAction;
    using Grid::MoveDown;
    using Grid::MoveEnd;
    using Grid::MoveLeft;
    using Grid::MovePageDown;
    using Grid::MovePageUp;
    using Grid::MoveRight;
    using Grid::MoveUp;
    QModelIndex move(CursorAction action) { return moveCursor(action, Qt::NoModifier); }
};

} // namespace

TEST(CenteredIconGridView, CellsFillCentredColumns)
{
    QStandardItemModel model;
    for (int i = 0; i < 7; ++i)
        model.appendRow(new QStandardItem(QString::number(i)));
    Grid grid;
    grid.setModel(&model);
    grid.resize(350, 200);
    grid.setGridSize(QSize(100, 100));
    grid.show();
    EXPECT_EQ(grid.viewport()->width(), 350);
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.leftOffset(), 25);
    EXPECT_EQ(grid.visualRect(model.index(4, 0)), QRect(125, 100, 100, 100));
    // Seven rows in three columns: three grid rows.
    EXPECT_EQ(grid.verticalScrollBar()->maximum(), 300 - 200);

    EXPECT_FALSE(grid.indexAt(QPoint(10, 10)).isValid());
    EXPECT_FALSE(grid.indexAt(QPoint(340, 10)).isValid());
    EXPECT_EQ(grid.indexAt(QPoint(30, 10)), model.index(0, 0));
    EXPECT_EQ(grid.indexAt(QPoint(130, 150)), model.index(4, 0));
    EXPECT_FALSE(grid.indexAt(QPoint(130, 250)).isValid());

    // Cells without area are ignored.
    grid.setGridSize(QSize(0, 100));
    grid.setGridSize(QSize(100, 0));
    EXPECT_EQ(grid.gridSize(), QSize(100, 100));

    // Removing rows 5 and 6 leaves two grid rows.
    model.removeRows(5, 2);
    EXPECT_EQ(grid.verticalScrollBar()->maximum(), 0);

    grid.resize(80, 200);
    EXPECT_EQ(grid.columnCount(), 1);
    EXPECT_EQ(grid.leftOffset(), 0);
}

TEST(CenteredIconGridView, CursorMovesSelectionAndPendingScroll)
{
    QStandardItemModel model;
    for (int i = 0; i < 7; ++i)
        model.appendRow(new QStandardItem(QString::number(i)));
    QWidget host;
    auto* grid = new Grid;
    grid->setParent(&host);
    grid->setModel(&model);
    grid->setGeometry(0, 0, 350, 150);
    grid->setGridSize(QSize(100, 100));

    // Scrolling before the view is shown happens when it is shown.
    grid->scrollTo(model.index(6, 0));
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    host.show();
    EXPECT_EQ(grid->verticalScrollBar()->value(), 300 - 150);
    EXPECT_EQ(grid->move(Grid::MoveDown), model.index(0, 0));
    grid->setCurrentIndex(model.index(0, 0));
    EXPECT_FALSE(grid->move(Grid::MoveLeft).isValid());
    EXPECT_EQ(grid->move(Grid::MoveDown), model.index(3, 0));
    EXPECT_EQ(grid->move(Grid::MoveEnd), model.index(6, 0));
    EXPECT_FALSE(grid->move(Grid::MovePageDown).isValid());
    grid->setCurrentIndex(model.index(6, 0));
    EXPECT_FALSE(grid->move(Grid::MoveRight).isValid());
    EXPECT_EQ(grid->move(Grid::MoveUp), model.index(3, 0));
    EXPECT_FALSE(grid->move(Grid::MovePageUp).isValid());

    grid->scrollTo(model.index(0, 0));
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);

    // A click selects the cell under it.
    grid->selectionModel()->clear();
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(130, 50));
    EXPECT_EQ(grid->selectionModel()->selectedIndexes(), QModelIndexList{model.index(1, 0)});
    // A click beside the centred grid selects nothing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 50));
    EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
}
