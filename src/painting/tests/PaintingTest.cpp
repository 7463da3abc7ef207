#include "painting/CheckerBrush.h"
#include "painting/DpiScaled.h"
#include "painting/ImageLayer.h"

#include "testsupport/TempDir.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

namespace {

QImage paintedWith(const QBrush& brush, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), brush);
    return image;
}

// A plain layer whose bounding rectangle is its rectangle; paints itself green.
class PlainLayer : public CompositableLayer {
public:
    void paint(QPainter* painter) override { painter->fillRect(rect(), Qt::green); }
};

QRectF lastArea(const QSignalSpy& spy)
{
    return spy.isEmpty() ? QRectF() : spy.last().at(0).toRectF();
}

} // namespace

TEST(CheckerBrush, DrawsSecondColourTilesAtTopLeftAndBottomRight)
{
    const QImage image = paintedWith(CheckerBrush(8), 16);
    EXPECT_EQ(image.pixel(3, 3), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(11, 3), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(3, 11), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(11, 11), qRgb(192, 192, 192));

    const QImage coloured = paintedWith(CheckerBrush(Qt::red, Qt::blue, 2), 4);
    EXPECT_EQ(coloured.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(coloured.pixel(2, 0), qRgb(255, 0, 0));
    EXPECT_EQ(dpiScaled(200.0), 200.0);
    EXPECT_EQ(dpiScaled(7), 7);
}

TEST(CheckerBrush, EqualBrushesShareOnePatternFreedWithTheLast)
{
    const int before = CheckerBrush::cachedPatternCount();
    qint64 firstKey = 0;
    {
        std::optional<CheckerBrush> a(std::in_place, 4);
        CheckerBrush b(4);
        EXPECT_EQ(CheckerBrush::cachedPatternCount(), before + 1);
        EXPECT_EQ(a->textureImage().cacheKey(), b.textureImage().cacheKey());
        EXPECT_EQ(a->textureImage().size(), QSize(8, 8));
        firstKey = b.textureImage().cacheKey();

        CheckerBrush six(6); // same colours, another tile size: another pattern
        EXPECT_NE(six.textureImage().cacheKey(), firstKey);
        EXPECT_EQ(CheckerBrush::cachedPatternCount(), before + 2);

        // Copies count as users too.
        CheckerBrush copy(b);
        CheckerBrush assigned(Qt::red, Qt::blue, 3);
        assigned = copy;
        EXPECT_EQ(CheckerBrush::cachedPatternCount(), before + 2); // the red and blue pattern went
        EXPECT_EQ(assigned.textureImage().cacheKey(), firstKey);
        a.reset();
        EXPECT_EQ(CheckerBrush::cachedPatternCount(), before + 2);
    }
    EXPECT_EQ(CheckerBrush::cachedPatternCount(), before);
    // A new brush draws the pattern again.
    CheckerBrush again(4);
    EXPECT_NE(again.textureImage().cacheKey(), firstKey);
    EXPECT_EQ(paintedWith(again, 8).pixel(1, 1), qRgb(192, 192, 192));
}

TEST(LayerCompositor, SettersAnnounceOnlyChanges)
{
    LayerCompositor compositor;
    QSignalSpy spy(&compositor, &LayerCompositor::invalidated);
    auto layer = compositor.addLayer<PlainLayer>();
    EXPECT_EQ(spy.count(), 0); // an empty rectangle has nothing to repaint
    EXPECT_TRUE(compositor.boundingRect().isEmpty());

    layer->setRect(QRectF(0, 0, 100, 100));
    ASSERT_EQ(spy.count(), 1);
    layer->setSize(QSizeF(200, 50));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(lastArea(spy), QRectF(0, 0, 200, 100));
    layer->setPosition(QPointF(10, 0));
    EXPECT_EQ(lastArea(spy), QRectF(0, 0, 210, 50));

    // The same values again, fuzzily equal ones included, say nothing.
    const int count = spy.count();
    layer->setRect(QRectF(10, 0, 200, 50 + 1e-14));
    layer->setSize(QSizeF(200, 50));
    layer->setPosition(QPointF(10, 0));
    layer->setVisible(true);
    layer->setOpacity(1.0);
    layer->setCompositionMode(QPainter::CompositionMode_SourceOver);
    EXPECT_EQ(spy.count(), count);

    layer->setOpacity(1.7);
    EXPECT_EQ(layer->opacity(), 1.0);
    EXPECT_EQ(spy.count(), count);
    layer->setOpacity(-0.2);
    EXPECT_EQ(layer->opacity(), 0.0);
    EXPECT_EQ(spy.count(), count + 1);
    layer->setCompositionMode(QPainter::CompositionMode_Multiply);
    EXPECT_EQ(lastArea(spy), QRectF(10, 0, 200, 50));

    // At opacity 0 the layer is not painted at all.
    QImage canvas(220, 60, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        compositor.paint(&painter, canvas.rect());
    }
    EXPECT_EQ(canvas.pixel(50, 20), qRgb(255, 255, 255));
}

TEST(LayerCompositor, StackOrderRemovalAndClear)
{
    LayerCompositor compositor;
    auto bottom = compositor.addLayer<PlainLayer>();
    auto middle = compositor.addLayer<PlainLayer>();
    auto top = compositor.addLayer<PlainLayer>();
    bottom->setRect(QRectF(0, 0, 10, 10));
    middle->setRect(QRectF(20, 0, 10, 10));
    top->setRect(QRectF(40, 0, 10, 10));
    QSignalSpy spy(&compositor, &LayerCompositor::invalidated);

    compositor.moveLayer(bottom); // to the top
    EXPECT_EQ(compositor.indexOf(bottom), 2u);
    EXPECT_EQ(compositor.indexOf(middle), 0u);
    EXPECT_EQ(lastArea(spy), QRectF(0, 0, 10, 10));
    compositor.moveLayer(bottom, middle); // just below middle
    EXPECT_EQ(compositor.indexOf(bottom), 0u);
    EXPECT_EQ(compositor.indexOf(middle), 1u);

    auto stranger = std::make_shared<PlainLayer>();
    const int count = spy.count();
    compositor.moveLayer(stranger);
    compositor.removeLayer(stranger);
    EXPECT_EQ(spy.count(), count);
    EXPECT_EQ(compositor.indexOf(stranger), compositor.layers().size());

    compositor.removeLayer(middle);
    EXPECT_EQ(compositor.layers().size(), 2u);
    EXPECT_EQ(lastArea(spy), QRectF(20, 0, 10, 10));
    middle->setRect(QRectF(0, 0, 1, 1)); // no longer forwarded
    EXPECT_EQ(spy.count(), count + 1);
    EXPECT_EQ(compositor.boundingRect(), QRectF(0, 0, 50, 10));

    compositor.clear();
    EXPECT_TRUE(compositor.layers().empty());
    EXPECT_EQ(lastArea(spy), QRectF(0, 0, 50, 10));
    top->setVisible(false);
    EXPECT_EQ(spy.count(), count + 2);
}

TEST(ImageLayer, ScaleModesDrawWhereTheyShould)
{
    TestSupport::TempDir dir;
    // 400 x 200, left half red, right half blue.
    QImage source(400, 200, QImage::Format_RGB32);
    source.fill(Qt::red);
    QPainter(&source).fillRect(200, 0, 200, 200, Qt::blue);
    const QString path = dir.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(source.save(path));

    LayerCompositor compositor;
    auto layer = compositor.addLayer<ImageLayer>();
    layer->setRect(QRectF(0, 0, 100, 100));
    layer->setFileName(path);
    EXPECT_EQ(layer->imageSize(), QSize(400, 200));

    const auto paint = [&] {
        QImage canvas(200, 200, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        compositor.paint(&painter, QRectF(0, 0, 200, 200));
        return canvas;
    };

    QSignalSpy spy(&compositor, &LayerCompositor::invalidated);
    layer->setScaleMode(ImageLayer::Fit);
    EXPECT_EQ(layer->targetRect(), QRectF(0, 25, 100, 50));
    QImage canvas = paint();
    EXPECT_EQ(canvas.pixel(10, 24), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(10, 25), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(90, 74), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(90, 75), qRgb(255, 255, 255));

    layer->setScaleMode(ImageLayer::Fill);
    EXPECT_EQ(layer->targetRect(), QRectF(-50, 0, 200, 100));
    canvas = paint();
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(48, 50), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(52, 50), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(99, 99), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(100, 50), qRgb(255, 255, 255)); // clipped to the layer

    layer->setScaleMode(ImageLayer::Stretch);
    EXPECT_EQ(layer->targetRect(), QRectF(0, 0, 100, 100));
    EXPECT_EQ(layer->boundingRect(), QRectF(0, 0, 100, 100));
    canvas = paint();
    EXPECT_EQ(canvas.pixel(48, 99), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(52, 0), qRgb(0, 0, 255));

    // Fit and stretch of an image with the layer's aspect have one bounding rectangle: no signal.
    layer->setRect(QRectF(0, 0, 200, 100));
    const int count = spy.count();
    layer->setScaleMode(ImageLayer::Fit);
    EXPECT_EQ(spy.count(), count);

    // Through a clip rectangle, at its own size.
    layer->setScaleMode(ImageLayer::ActualSize);
    layer->setClipRect(QRect(190, 0, 20, 10));
    EXPECT_EQ(layer->imageSize(), QSize(20, 10));
    EXPECT_EQ(layer->boundingRect(), QRectF(0, 0, 20, 10));
    canvas = paint();
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(15, 5), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(25, 5), qRgb(255, 255, 255));
}

TEST(ImageLayer, BadOrForeignFilesPaintNothing)
{
    TestSupport::TempDir project;
    TestSupport::TempDir elsewhere;
    QImage source(40, 20, QImage::Format_RGB32);
    source.fill(Qt::red);
    const QString inside = project.filePath(QStringLiteral("media_images/plan.png"));
    project.mkdir(QStringLiteral("media_images"));
    ASSERT_TRUE(source.save(inside));
    const QString outside = elsewhere.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(source.save(outside));
    // A link inside the project that points out of it.
    const QString link = project.filePath(QStringLiteral("media_images/link.png"));
    ASSERT_TRUE(QFile::link(outside, link));
    QByteArray truncated;
    {
        QFile file(inside);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        truncated = file.readAll().left(60);
    }
    const QString corrupt = project.write(QStringLiteral("media_images/corrupt.png"), truncated);
    const QString garbage = project.write(QStringLiteral("media_images/garbage.png"), "not an image");
    // Headers announcing 20000 x 20000 pixels: refused before anything is allocated.
    const QString huge = project.write(QStringLiteral("media_images/huge.ppm"), "P6\n20000 20000\n255\n");
    const QString missing = project.filePath(QStringLiteral("media_images/missing.png"));

    LayerCompositor compositor;
    auto layer = compositor.addLayer<ImageLayer>();
    layer->setRect(QRectF(0, 0, 40, 20));
    layer->setScaleMode(ImageLayer::Stretch);
    layer->setAllowedFolders({project.path()});
    const auto redAt = [&](int x, int y) {
        QImage canvas(40, 20, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        compositor.paint(&painter, QRectF(0, 0, 40, 20));
        painter.end();
        return canvas.pixel(x, y) == qRgb(255, 0, 0);
    };

    layer->setFileName(inside);
    EXPECT_EQ(layer->imageSize(), QSize(40, 20));
    EXPECT_TRUE(redAt(5, 5));
    for (const QString& bad : {outside, link, corrupt, garbage, huge, missing}) {
        layer->setFileName(bad);
        EXPECT_EQ(layer->imageSize(), QSize(-1, -1)) << bad.toStdString();
        EXPECT_TRUE(layer->pixmap().isNull()) << bad.toStdString();
        EXPECT_FALSE(redAt(5, 5)) << bad.toStdString();
        // The stretched layer still covers its rectangle.
        EXPECT_EQ(layer->boundingRect(), QRectF(0, 0, 40, 20));
    }
    // Without a list of folders, any readable file is read.
    layer->setAllowedFolders({});
    layer->setFileName(QString());
    layer->setFileName(outside);
    EXPECT_TRUE(redAt(5, 5));
}
