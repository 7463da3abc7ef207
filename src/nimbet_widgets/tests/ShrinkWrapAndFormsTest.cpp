#include "nimbet_widgets/input/ActionCheckBox.h"
#include "nimbet_widgets/input/ShrinkWrappedTextEdit.h"
#include "nimbet_widgets/layouts/LayoutHelpers.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include <gtest/gtest.h>

namespace {
void addRows(QStandardItemModel& model, int rows, QSize size)
{
    for (int i = 0; i < rows; ++i) {
        auto* item = new QStandardItem(QStringLiteral("row %1").arg(i));
        item->setData(size, Qt::SizeHintRole);
        model.appendRow(item);
    }
}
} // namespace

TEST(ShrinkWrappedListView, AsksForItsRowsAndDropsTheCacheOnChanges)
{
    QStandardItemModel model;
    addRows(model, 3, QSize(50, 20));
    ShrinkWrappedListView view;
    view.setModel(&model);
    const int frame = view.frameWidth();
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    EXPECT_EQ(view.sizeHint(), QSize(50 + scrollBar + 2 * frame, 60 + 2 * frame));

    addRows(model, 1, QSize(80, 20)); // the cache goes with the change
    EXPECT_EQ(view.sizeHint(), QSize(80 + scrollBar + 2 * frame, 80 + 2 * frame));
    view.setSpacing(2);
    view.invalidateSizeHint();
    EXPECT_EQ(view.sizeHint().height(), 4 * (20 + 4) + 2 * frame);

    view.setShrinkWrapDirections(Qt::Vertical);
    EXPECT_EQ(view.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(view.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(view.sizeHint().width(), view.QAbstractScrollArea::sizeHint().width());

    // A model set later is watched, the old one no longer.
    QStandardItemModel other;
    view.setModel(&other);
    view.setShrinkWrapDirections(Qt::Horizontal | Qt::Vertical);
    const QSize empty = view.sizeHint();
    EXPECT_EQ(empty.height(), 2 * frame);
    addRows(model, 5, QSize(50, 20));
    EXPECT_EQ(view.sizeHint(), empty);

    QListView::ViewMode mode = QListView::IconMode;
    view.setViewMode(mode);
    view.invalidateSizeHint();
    EXPECT_EQ(view.sizeHint().height(), 2 * frame); // no rows, no grid: no content height
}

TEST(ShrinkWrappedTableView, AddsTheVisibleHeadersOnly)
{
    QStandardItemModel model(2, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            auto* item = new QStandardItem(QStringLiteral("x"));
            item->setData(QSize(40, 18), Qt::SizeHintRole);
            model.setItem(r, c, item);
        }
    ShrinkWrappedTableView view;
    view.setModel(&model);
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.resizeColumnsToContents();
    view.resizeRowsToContents();
    const int frame = view.frameWidth();
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    const QSize bare = view.sizeHint();
    EXPECT_EQ(bare.width(), view.columnViewportPosition(1) + std::max(40, view.horizontalHeader()->sectionSizeHint(1)) +
                                scrollBar + 2 * frame);

    view.horizontalHeader()->show();
    view.verticalHeader()->show();
    view.invalidateSizeHint();
    const QSize withHeaders = view.sizeHint();
    EXPECT_GT(withHeaders.width(), bare.width());
    EXPECT_GT(withHeaders.height(), bare.height());
}

TEST(ShrinkWrappedTextEdit, LinesBoundTheHeight)
{
    ShrinkWrappedTextEdit edit;
    edit.resize(200, 100);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    const int frame = edit.frameWidth();
    const int margins = int(2 * edit.document()->documentMargin());
    const int line = QFontMetrics(edit.currentFont()).lineSpacing();
    edit.updateSizeHint();
    EXPECT_EQ(edit.sizeHint(), QSize(50, 50 + margins + 2 * frame));
    EXPECT_EQ(edit.minimumSizeHint(), edit.sizeHint());

    edit.setMaximumLines(3);
    edit.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    EXPECT_EQ(edit.sizeHint().height(), 3 * line + margins + 2 * frame);

    edit.setMinimumLines(5); // raises the maximum
    EXPECT_EQ(edit.maximumLines(), 5u);
    EXPECT_EQ(edit.sizeHint().height(), 5 * line + margins + 2 * frame);
    edit.setMaximumLines(0); // no limit, the minimum stays
    EXPECT_EQ(edit.minimumLines(), 5u);
    // The document is laid out in idle time; the hint follows its size signal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit.sizeHint().height() > 9 * line; }, 5000));
    edit.setMaximumLines(2); // lowers the minimum
    EXPECT_EQ(edit.minimumLines(), 2u);
}

TEST(LayoutHelpers, ClearLayoutEmptiesNestedLayoutsAndDeletesWidgets)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    QPointer<QWidget> a = new QLabel(QStringLiteral("a"));
    layout->addWidget(a);
    layout->addSpacing(10);
    auto* nested = new QHBoxLayout;
    QPointer<QWidget> b = new QLabel(QStringLiteral("b"));
    QPointer<QWidget> c = new QLabel(QStringLiteral("c"));
    nested->addWidget(b);
    nested->addWidget(c);
    layout->addLayout(nested);
    host.show();

    clearLayout(layout);
    EXPECT_EQ(layout->count(), 0);
    for (const QPointer<QWidget>& w : {a, b, c}) {
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isHidden());
        EXPECT_EQ(w->parent(), nullptr);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(c.isNull());
}

TEST(LayoutHelpers, FormAlignmentAndLabelColumns)
{
    QWidget host;
    auto* grid = new QGridLayout(&host);
    auto* label = new QLabel(QStringLiteral("Name"));
    auto* spanning = new QLabel(QStringLiteral("Spans both columns"));
    auto* field = new QPushButton(QStringLiteral("x"));
    auto* expanding = new QLineEdit;
    expanding->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(label, 0, 0);
    grid->addWidget(field, 0, 1);
    grid->addWidget(spanning, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Other")), 2, 0);
    grid->addWidget(expanding, 2, 1);
    alignFormLabelsRight(grid);
    alignFormFields(grid);
    EXPECT_EQ(int(label->alignment()), 134);
    EXPECT_EQ(spanning->alignment(), QLabel().alignment()); // spanning labels are left alone
    EXPECT_EQ(int(grid->itemAtPosition(0, 1)->alignment()), 133);
    EXPECT_EQ(grid->itemAtPosition(2, 1)->alignment(), Qt::Alignment());
    EXPECT_EQ(grid->columnStretch(1), 1);
    const int rows = grid->rowCount();
    addFormStretchRow(grid);
    EXPECT_EQ(grid->rowCount(), rows + 1);
    ASSERT_NE(grid->itemAtPosition(rows, grid->columnCount() - 1), nullptr);
    EXPECT_NE(grid->itemAtPosition(rows, grid->columnCount() - 1)->spacerItem(), nullptr);

    // Two grids whose first labels are 80 and 120 wide, start 100: both get 120.
    QWidget first;
    QWidget second;
    auto* g1 = new QGridLayout(&first);
    auto* g2 = new QGridLayout(&second);
    auto* l1 = new QLabel(QStringLiteral("a"));
    auto* l2 = new QLabel(QStringLiteral("b"));
    l1->setMinimumWidth(80);
    l2->setMinimumWidth(120);
    g1->addWidget(new QLineEdit, 0, 1); // an empty column 0 is passed over
    g1->addWidget(l1, 1, 0);
    g1->addWidget(new QLineEdit, 1, 1);
    g2->addWidget(l2, 0, 0);
    g2->addWidget(new QLineEdit, 0, 1);
    EXPECT_EQ(alignFormLabels({g1, g2}, 100), 120);
    EXPECT_EQ(g1->columnMinimumWidth(0), 120);
    EXPECT_EQ(g2->columnMinimumWidth(0), 120);
    EXPECT_EQ(alignFormLabels({}, 100), 100);
}

namespace {
class HintedWidget : public QWidget {
public:
    QSize sizeHint() const override { return {100, 30}; }
    QSize minimumSizeHint() const override { return {60, 20}; }
};
} // namespace

TEST(LayoutHelpers, EffectiveSizesFollowThePolicy)
{
    HintedWidget w;
    w.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    EXPECT_EQ(effectiveMinimumSize(&w), QSize(60, 20));
    w.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    EXPECT_EQ(effectiveMinimumSize(&w), QSize(100, 0));
    EXPECT_EQ(effectiveMaximumSize(&w).width(), 100);
    w.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    EXPECT_EQ(effectiveMaximumSize(&w), QSize(QWIDGETSIZE_MAX, 30));
    w.setMinimumWidth(70);
    w.setMaximumHeight(25);
    EXPECT_EQ(effectiveMinimumSize(&w), QSize(70, 25)); // capped by the maximum
    EXPECT_EQ(effectiveMaximumSize(&w).height(), 25);

    retainSizeWhenHidden(&w);
    EXPECT_TRUE(w.sizePolicy().retainSizeWhenHidden());
    setUniformMargins(&w, 4);
    EXPECT_EQ(w.contentsMargins(), QMargins(4, 4, 4, 4));
}

TEST(ActionCheckBox, MirrorsTheActionAndTriggersIt)
{
    QAction action(QStringLiteral("Snap to grid"));
    action.setToolTip(QStringLiteral("Snap"));
    ActionCheckBox box(&action);
    EXPECT_TRUE(action.isCheckable());
    EXPECT_EQ(box.toolTip(), QStringLiteral("Snap"));
    EXPECT_EQ(box.text(), QString());
    box.setShowActionText(true);
    EXPECT_EQ(box.text(), QStringLiteral("Snap to grid"));

    QSignalSpy toggled(&box, &QCheckBox::toggled);
    action.setChecked(true); // from a menu: the box follows without emitting
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(toggled.count(), 0);
    action.setEnabled(false);
    EXPECT_FALSE(box.isEnabled());
    action.setEnabled(true);
    action.setVisible(false);
    EXPECT_TRUE(box.isHidden());
    action.setVisible(true);

    QSignalSpy triggered(&action, &QAction::triggered);
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(action.isChecked());
    EXPECT_FALSE(box.isChecked());

    {
        auto* temporary = new QAction(QStringLiteral("T"));
        temporary->setCheckable(true);
        temporary->setChecked(true);
        box.setAction(temporary);
        EXPECT_TRUE(box.isChecked());
        delete temporary; // the box forgets it and keeps its look
    }
    EXPECT_EQ(box.action(), nullptr);
    EXPECT_TRUE(box.isChecked());
    action.setChecked(true);
    EXPECT_TRUE(box.isChecked());
}
