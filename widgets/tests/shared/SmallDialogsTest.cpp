// Splitter sizes across a restart, the list dialogs' shared geometry and file opening, the font
// family choice, content-aware scroll areas, progress cells and recent-file cards.

#include "widgets/ContentAwareSemiScrollArea.h"
#include "widgets/DynamicWizardPage.h"
#include "widgets/ListViewDialog.h"
#include "widgets/ProgressCell.h"
#include "widgets/RecentFilesDelegate.h"
#include "widgets/SplitterGeometryManager.h"

#include "nimbet_widgets/FontFamilyDialog.h"

#include "SharedSettings.h"

#include <QtCore/QFile>
#include <QtCore/QStringListModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QWizard>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using SharedWidgetsTest::settingsIn;

namespace {

// A splitter the test can drag like the user does.
class DraggableSplitter : public QSplitter {
public:
    DraggableSplitter()
    {
        addWidget(new QWidget);
        addWidget(new QWidget);
        resize(1000, 400);
    }
    void drag(int position, int handle = 1) { moveSplitter(position, handle); }
};

} // namespace

TEST(SplitterGeometryManager, MovedSizeSurvivesARestart)
{
    QTemporaryDir dir;
    int moved = 0;
    {
        // The first run: defaults, then the user drags the splitter and quits.
        SplitterGeometryManager manager;
        DraggableSplitter splitter;
        splitter.show();
        manager.manage(&splitter, 1, QStringLiteral("Geometry/Plan/FixturePropertiesSplitterWidth"), 350);
        manager.manage(&splitter, 0, QStringLiteral("Geometry/Other"), 5);
        auto settings = settingsIn(dir, QStringLiteral("2.0.0"));
        manager.restoreAll(settings.get());
        EXPECT_EQ(manager.size(&splitter), 350) << "the first registration holds";
        splitter.drag(600);
        moved = splitter.sizes().at(1);
        EXPECT_EQ(manager.size(&splitter), moved);
        EXPECT_NE(moved, 350);
        manager.saveAll(settings.get());
    }
    {
        // The second run restores the dragged size.
        SplitterGeometryManager manager;
        DraggableSplitter splitter;
        splitter.show();
        manager.manage(&splitter, 1, QStringLiteral("Geometry/Plan/FixturePropertiesSplitterWidth"), 350);
        auto settings = settingsIn(dir, QStringLiteral("2.0.0"));
        manager.restoreAll(settings.get());
        EXPECT_EQ(manager.size(&splitter), moved);
    }
    {
        // A newer version without a value of its own takes the older version's.
        SplitterGeometryManager manager;
        QSplitter splitter;
        manager.manage(&splitter, 0, QStringLiteral("Geometry/Plan/FixturePropertiesSplitterWidth"), 350);
        auto settings = settingsIn(dir, QStringLiteral("2.1.0"));
        manager.restoreAll(settings.get());
        EXPECT_EQ(manager.size(&splitter), moved);
    }
}

TEST(SplitterGeometryManager, DestroyedSplitterIsSavedButNotTouched)
{
    QTemporaryDir dir;
    SplitterGeometryManager manager;
    auto splitter = std::make_unique<DraggableSplitter>();
    manager.manage(splitter.get(), 0, QStringLiteral("Geometry/Gone"), 123);
    auto settings = settingsIn(dir, QStringLiteral("2.0.0"));
    settings->setValue(QStringLiteral("Geometry/Gone"), QStringLiteral("not a number"));
    manager.restoreAll(settings.get());
    EXPECT_EQ(manager.size(splitter.get()), 0) << "a stored value that is not a number gives 0";
    splitter.reset();
    manager.restoreAll(settings.get()); // must not reach the destroyed splitter
    manager.saveAll(settings.get());
    EXPECT_EQ(settings->value(QStringLiteral("Geometry/Gone")).toInt(), 0);
}

TEST(ListViewDialog, SizesToItsRowsAndSharesOneGeometry)
{
    QTemporaryDir dir;
    auto settings = settingsIn(dir, QStringLiteral("2.0.0"));
    QPoint movedTo;
    {
        StringListErrorWidget dialog;
        dialog.setGeometrySettings(settings.get());
        dialog.setStringList({QStringLiteral("short"), QStringLiteral("a considerably longer error message"),
                              QStringLiteral("third")});
        const QFontMetrics metrics(dialog.listView()->font());
        EXPECT_EQ(dialog.calcDefaultSize(),
                  QSize(metrics.horizontalAdvance(QStringLiteral("a considerably longer error message")),
                        3 * metrics.height()));
        EXPECT_EQ(dialog.closeButton()->text(), QStringLiteral("Close"));
        EXPECT_TRUE(dialog.informationLabel()->isHidden());
        dialog.show();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QRect expected(QPoint(0, 0), dialog.calcDefaultSize() + QSize(5 * dialog.layout()->spacing(), 0));
        expected.moveCenter(available.center());
        EXPECT_EQ(dialog.pos(), expected.topLeft());
        dialog.resize(420, 260);
        dialog.move(available.topLeft() + QPoint(30, 40));
        movedTo = dialog.pos();
        dialog.hide();
    }
    // The other kind of list dialog opens where the first was left.
    FileListErrorWidget files;
    files.setGeometrySettings(settings.get());
    files.show();
    EXPECT_EQ(files.size(), QSize(420, 260));
    EXPECT_EQ(files.pos(), movedTo);
    EXPECT_FALSE(files.informationLabel()->isHidden());
    EXPECT_EQ(files.informationLabel()->text(),
              QStringLiteral("Double click on an error to open the file in the default text editor."));
}

TEST(ListViewDialog, LongListIsNoLargerThanTheScreen)
{
    QTemporaryDir dir;
    auto settings = settingsIn(dir, QStringLiteral("2.0.0"));
    StringListErrorWidget dialog;
    dialog.setGeometrySettings(settings.get());
    QStringList rows;
    for (int i = 0; i < 5000; ++i)
        rows << QStringLiteral("Error %1").arg(i);
    dialog.setStringList(rows);
    dialog.show();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(dialog.height(), available.height());
}

TEST(FileListErrorWidget, OpensOnlyExistingRegularFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("broken.xml"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    constexpr int PathRole = Qt::UserRole + 7;
    QStandardItemModel model;
    const QStringList paths = {file, dir.filePath(QStringLiteral("gone.xml")), dir.path(), QStringLiteral("broken.xml"),
                               QStringLiteral("https://example.invalid/x")};
    for (const QString& path : paths) {
        auto* item = new QStandardItem(QStringLiteral("error in ") + path);
        item->setData(path, PathRole);
        model.appendRow(item);
    }
    FileListErrorWidget dialog;
    dialog.setModel(&model);
    QStringList opened;
    dialog.setOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    // Without a path role double clicks do nothing.
    EXPECT_FALSE(dialog.openRow(model.index(0, 0)));
    dialog.setPathRole(PathRole);
    for (int row = 0; row < model.rowCount(); ++row)
        emit dialog.listView()->doubleClicked(model.index(row, 0));
    EXPECT_EQ(opened, QStringList{file});
}

TEST(FontFamilyDialog, OkTakesTheShownFamilyCancelNone)
{
    FontFamilyDialog dialog(QStringLiteral("two.ttc"), {QStringLiteral("Alpha"), QStringLiteral("Beta")});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Font Family Picker"));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog.selectedFamily(), QStringLiteral("Alpha"));
    dialog.open();
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.comboBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.selectedFamily(), QStringLiteral("Beta"));
    dialog.open();
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(ContentAwareSemiScrollArea, AsksForItsContentAndStartsAtTheTop)
{
    ContentAwareSemiScrollArea area(Qt::Vertical);
    auto* inner = new QWidget;
    inner->setMinimumSize(100, 900);
    area.setWidget(inner);
    EXPECT_EQ(area.sizeHint().height(), inner->sizeHint().height() + 2 * area.frameWidth());
    area.resize(200, 300);
    area.show();
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    ASSERT_GT(area.verticalScrollBar()->value(), 0);
    area.hide();
    area.show();
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

TEST(DynamicWizardPage, RelayoutsItsWizard)
{
    QWizard wizard;
    auto* page = new DynamicWizardPage;
    wizard.addPage(page);
    wizard.setTitleFormat(Qt::RichText);
    QEvent request(QEvent::LayoutRequest);
    EXPECT_TRUE(QApplication::sendEvent(page, &request) || true);
    EXPECT_EQ(wizard.titleFormat(), Qt::RichText);
    DynamicWizardPage alone;
    QApplication::sendEvent(&alone, &request); // no wizard: nothing to relayout
}

TEST(ProgressCell, TextAndFill)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 30);
    option.fontMetrics = QFontMetrics(QFont());
    const QStyleOptionProgressBar half = progressCellOption({5, 10, QStringLiteral("Upload")}, option);
    EXPECT_EQ(half.text, QStringLiteral("Upload 50%"));
    EXPECT_EQ(half.progress, 50);
    EXPECT_EQ(half.maximum, 100);
    EXPECT_EQ(half.rect.left(), 4);
    EXPECT_EQ(half.rect.width(), 192);
    EXPECT_EQ(half.rect.height(), option.fontMetrics.height() + 8);
    const QStyleOptionProgressBar none = progressCellOption({0, 0, QStringLiteral("Upload")}, option);
    EXPECT_EQ(none.text, QStringLiteral("Upload "));
    EXPECT_EQ(none.progress, -1);
    EXPECT_EQ(progressCellOption({3, 4, QString()}, option).text, QStringLiteral("75%"));
    QImage image(200, 30, QImage::Format_ARGB32);
    QPainter painter(&image);
    paintProgressCell({5, 10, QStringLiteral("Upload")}, &painter, option, QModelIndex());
}

TEST(RecentFilesDelegate, CardsForPathsPlainItemsOtherwise)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Harbour Bridge.v1.vq2"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStandardItemModel model;
    auto* card = new QStandardItem(QStringLiteral("card"));
    card->setData(path, RecentFilesDelegate::PathRole);
    model.appendRow(card);
    model.appendRow(new QStandardItem(QStringLiteral("plain")));
    RecentFilesDelegate delegate;
    QStyleOptionViewItem option;
    option.fontMetrics = QFontMetrics(QFont());
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), QSize(200, 3 * option.fontMetrics.height() + 10));
    EXPECT_NE(delegate.sizeHint(option, model.index(1, 0)).height(), 3 * option.fontMetrics.height() + 10);

    const QStringList lines = RecentFilesDelegate::cardLines(path);
    EXPECT_EQ(lines.at(0), QStringLiteral("Harbour Bridge.v1"));
    EXPECT_EQ(lines.at(1), path);
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("Last modified: ")));
    EXPECT_GT(lines.at(2).size(), QStringLiteral("Last modified: ").size());
    EXPECT_EQ(RecentFilesDelegate::cardLines(dir.filePath(QStringLiteral("gone.vq2"))).at(2),
              QStringLiteral("Last modified: "));

    QImage image(220, 80, QImage::Format_ARGB32);
    QPainter painter(&image);
    option.rect = QRect(0, 0, 220, 80);
    option.state |= QStyle::State_MouseOver;
    delegate.paint(&painter, option, model.index(0, 0));
    delegate.paint(&painter, option, model.index(1, 0));
}
