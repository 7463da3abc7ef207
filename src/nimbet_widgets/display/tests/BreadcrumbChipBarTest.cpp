#include "nimbet_widgets/display/BreadcrumbWidget.h"
#include "nimbet_widgets/display/ChipBarWidget.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Crumbs as wide as their text says, 20 pixels high; records the drag hovering.
class WidthDelegate : public BreadcrumbWidgetDelegate {
public:
    void paintItem(QPainter* painter, const QRect& rect, const QString&, const QIcon&, int, int, QWidget*) override
    {
        painter->fillRect(rect, Qt::gray);
    }
    QSize itemSize(const QString& text, const QIcon&, QWidget*) override { return QSize(text.toInt(), 20); }
    void dragHoverChanged(int index, int lastIndex) override { hovers.push_back({index, lastIndex}); }
    void dragLeft() override { ++left; }

    std::vector<std::pair<int, int>> hovers;
    int left = 0;
};

struct Crumbs {
    WidthDelegate delegate;
    BreadcrumbWidget widget;
    explicit Crumbs(int width)
    {
        widget.setDelegate(&delegate);
        widget.resize(width, 20);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
        for (int w : {50, 60, 70, 80})
            widget.push(QString::number(w), w);
    }
    std::vector<bool> elided() const
    {
        std::vector<bool> flags;
        for (int i = 0; i < widget.count(); ++i)
            flags.push_back(widget.isElided(i));
        return flags;
    }
};

} // namespace

TEST(BreadcrumbWidget, ElidesTheMiddleCrumbsNearestTheFirst)
{
    Crumbs crumbs(200);
    EXPECT_EQ(crumbs.elided(), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(crumbs.widget.sizeHint(), QSize(50 + 60 + 70 + 80 + 3 * 4, 20));
    EXPECT_EQ(crumbs.widget.minimumSizeHint(), QSize(50 + 80 + 2 * 25, 20));
    // Elided crumbs are 25 wide: the last one starts after 50 + 25 + 25 and three gaps.
    EXPECT_EQ(crumbs.widget.indexAt(QPoint(50 + 4 + 24, 5)), 1);
    EXPECT_EQ(crumbs.widget.indexAt(QPoint(50 + 25 + 25 + 3 * 4, 5)), 3);
    EXPECT_EQ(crumbs.widget.indexAt(QPoint(52, 5)), -1); // the gap
    EXPECT_EQ(crumbs.widget.indexAt(QPoint(60, 20)), -1); // below the row

    crumbs.widget.resize(300, 20);
    QTRY_COMPARE(crumbs.elided(), (std::vector<bool>{false, false, false, false}));
    crumbs.widget.resize(200, 20);
    QTRY_COMPARE(crumbs.elided(), (std::vector<bool>{false, true, true, false}));
    crumbs.widget.popBack();
    EXPECT_EQ(crumbs.elided(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(crumbs.widget.sizeHint().width(), 50 + 60 + 70 + 2 * 4);

    EXPECT_EQ(crumbs.widget.itemData(1).toInt(), 60);
    EXPECT_FALSE(crumbs.widget.itemData(-1).isValid());
    EXPECT_FALSE(crumbs.widget.itemData(3).isValid());
    crumbs.widget.setItemData(7, 1);
    crumbs.widget.clear();
    EXPECT_TRUE(crumbs.widget.isEmpty());
    EXPECT_EQ(crumbs.widget.sizeHint(), QSize(0, 0));
    EXPECT_EQ(crumbs.widget.minimumSizeHint(), QSize(0, 0));
    crumbs.widget.popBack();
    EXPECT_EQ(crumbs.widget.count(), 0);
}

TEST(BreadcrumbWidget, ClicksOnlyWhereThePressWas)
{
    Crumbs crumbs(300); // crumbs at 0, 54, 118, 192
    QSignalSpy clicked(&crumbs.widget, &BreadcrumbWidget::breadcrumbClicked);
    QTest::mousePress(&crumbs.widget, Qt::LeftButton, Qt::NoModifier, QPoint(80, 10));
    QTest::mouseMove(&crumbs.widget, QPoint(150, 10));
    QTest::mouseRelease(&crumbs.widget, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    EXPECT_EQ(clicked.count(), 0);

    QTest::mouseClick(&crumbs.widget, Qt::LeftButton, Qt::NoModifier, QPoint(80, 10));
    QTest::mouseClick(&crumbs.widget, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 3); // the last crumb too

    // A right press and a left release: the release is not the press's, nothing happens.
    QTest::mousePress(&crumbs.widget, Qt::RightButton, Qt::NoModifier, QPoint(80, 10));
    QTest::mouseRelease(&crumbs.widget, Qt::LeftButton, Qt::NoModifier, QPoint(80, 10));
    QTest::mouseRelease(&crumbs.widget, Qt::RightButton, Qt::NoModifier, QPoint(80, 10));
    EXPECT_EQ(clicked.count(), 2);

    crumbs.widget.emitClick(0);
    EXPECT_EQ(clicked.count(), 3);
}

TEST(BreadcrumbWidget, AcceptsOnlyTheDelegatesDragsAndNotOverTheLastCrumb)
{
    Crumbs crumbs(300);
    crumbs.delegate.acceptedMimeTypes = {QStringLiteral("application/x-orchelin-media")};
    crumbs.widget.setAcceptDrops(true);

    QMimeData foreign;
    foreign.setText(QStringLiteral("text"));
    QDragEnterEvent refused(QPoint(80, 10), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&crumbs.widget, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData media;
    media.setData(QStringLiteral("application/x-orchelin-media"), "1");
    QDragEnterEvent enter(QPoint(80, 10), Qt::CopyAction, &media, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&crumbs.widget, &enter);
    EXPECT_TRUE(enter.isAccepted());

    QDragMoveEvent overSecond(QPoint(80, 10), Qt::CopyAction, &media, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&crumbs.widget, &overSecond);
    EXPECT_TRUE(overSecond.isAccepted());
    QDragMoveEvent overLast(QPoint(200, 10), Qt::CopyAction, &media, Qt::LeftButton, Qt::NoModifier);
    overLast.accept();
    QApplication::sendEvent(&crumbs.widget, &overLast);
    EXPECT_FALSE(overLast.isAccepted());
    EXPECT_EQ(crumbs.delegate.hovers, (std::vector<std::pair<int, int>>{{1, 3}, {3, 3}}));

    QDragLeaveEvent leave;
    QApplication::sendEvent(&crumbs.widget, &leave);
    EXPECT_EQ(crumbs.delegate.left, 1);

    // Without drops enabled even the delegate's format is refused.
    crumbs.widget.setAcceptDrops(false);
    QDragEnterEvent disabled(QPoint(80, 10), Qt::CopyAction, &media, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&crumbs.widget, &disabled);
    EXPECT_FALSE(disabled.isAccepted());
}

TEST(BreadcrumbWidget, DefaultLookMeasuresTextAndIcon)
{
    BreadcrumbWidget widget;
    const QFontMetrics metrics = widget.fontMetrics();
    QPixmap square(16, 16);
    square.fill(Qt::red);
    widget.push(QStringLiteral("Media"), QIcon(square), QVariant());
    widget.push(QString(), QIcon(square), QVariant());
    EXPECT_EQ(widget.sizeHint(),
              QSize(metrics.horizontalAdvance(QStringLiteral("Media")) + 16 + 2 + 4 + 16, metrics.height()));
}

namespace {

// Chips as wide as their text says and 20 high; the right 10 pixels are the remove button.
class SizedChips : public ChipBarDelegate {
public:
    qreal chipHeight(const ChipOption&) const override { return 20; }
    qreal chipWidth(const ChipOption& option) const override { return option.text.toInt(); }
    bool isOverRemoveButton(const ChipOption& option, const QPointF& position) const override
    {
        return position.x() >= option.rect.right() - 10;
    }
    void paint(QPainter* painter, const ChipOption& option) const override { painter->fillRect(option.rect, Qt::gray); }
};

QStandardItemModel* chipModel(QObject* parent, const QStringList& widths)
{
    auto* model = new QStandardItemModel(parent);
    for (const QString& width : widths)
        model->appendRow(new QStandardItem(width));
    return model;
}

} // namespace

TEST(ChipBarWidget, FlowsChipsIntoLines)
{
    QWidget window;
    SizedChips delegate;
    auto* bar = new ChipBarWidget(&window);
    bar->setDelegate(&delegate);
    bar->resize(100, 100);
    bar->setModel(chipModel(bar, {QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("30")}));

    const std::map<int, QRectF> expected{{0, QRectF(0, 0, 40, 20)}, {1, QRectF(40, 0, 50, 20)}, {2, QRectF(0, 20, 30, 20)}};
    EXPECT_EQ(bar->chips(), expected);
    EXPECT_EQ(bar->heightForWidth(100), 40);
    EXPECT_TRUE(bar->hasHeightForWidth());
    EXPECT_EQ(bar->sizeHint(), QSize(50, 60)); // the widest chip's width: one chip a line
    EXPECT_EQ(bar->minimumSizeHint(), QSize(50, 20));
    ASSERT_TRUE(bar->chipAt(QPointF(45, 5)));
    EXPECT_EQ(bar->chipAt(QPointF(45, 5))->first, 1);
    EXPECT_FALSE(bar->chipAt(QPointF(95, 5)));

    // A minimum width takes part in the hints.
    bar->setMinimumWidth(90);
    EXPECT_EQ(bar->heightForWidth(10), 40);

    // New rows reach the next size hint; a chip of no width is left out altogether.
    auto* model = static_cast<QStandardItemModel*>(bar->model());
    model->appendRow(new QStandardItem(QStringLiteral("0")));
    model->appendRow(new QStandardItem(QStringLiteral("70")));
    bar->setMinimumWidth(0);
    EXPECT_EQ(bar->chips().count(3), 0u);
    EXPECT_EQ(bar->sizeHint(), QSize(70, 80));
}

TEST(ChipBarWidget, RemoveButtonsRemoveRowsAndEmptyBarsHide)
{
    QWidget window;
    SizedChips delegate;
    auto* bar = new ChipBarWidget(&window);
    bar->resize(100, 100);
    QStandardItemModel* model = chipModel(bar, {QStringLiteral("40"), QStringLiteral("50")});
    bar->setModel(model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The default delegate has no remove button.
    EXPECT_EQ(bar->delegate(), DefaultChipBarDelegate::instance());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(model->rowCount(), 2);

    bar->setDelegate(&delegate);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10)); // on the chip, not its button
    EXPECT_EQ(model->rowCount(), 2);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(85, 10)); // the second chip's button
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->item(0)->text(), QStringLiteral("40"));
    EXPECT_EQ(bar->chips().size(), 1u);

    bar->setHideWhenEmpty(true);
    EXPECT_TRUE(bar->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(35, 10));
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(bar->isVisible());
    model->appendRow(new QStandardItem(QStringLiteral("30")));
    EXPECT_TRUE(bar->isVisible());

    // Setting the same model again changes nothing; without a model there are no chips.
    bar->setModel(model);
    model->appendRow(new QStandardItem(QStringLiteral("30")));
    EXPECT_EQ(bar->chips().size(), 2u);
    bar->setModel(nullptr);
    model->appendRow(new QStandardItem(QStringLiteral("30")));
    EXPECT_TRUE(bar->chips().empty());
    EXPECT_TRUE(bar->isHidden());
}
