#include "painting/CheckerBrush.h"
#include "painting/DpiScaled.h"
#include "painting/ImageLayer.h"

#include "testsupport/TempDir.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

TEST(CheckerBrush, LightTilesAtTopLeftAndBottomRight)
{
    QImage image(8, 8, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), CheckerBrush(4));
    }
    EXPECT_EQ(image.pixel(0, 0), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(3, 3), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(4, 0), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(0, 4), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(7, 7), qRgb(192, 192, 192));
    // Brushes of one size share their pattern.
    EXPECT_EQ(CheckerBrush(10).textureImage().cacheKey(), CheckerBrush(10).textureImage().cacheKey());
    EXPECT_EQ(dpiScaled(200.0), 200.0);
}

TEST(ImageLayer, LoadsThroughTheClipAndPaintsNothingForBadFiles)
{
    TestSupport::TempDir dir;
    QImage source(40, 20, QImage::Format_RGB32);
    source.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(source.save(path));
    const QString garbage = dir.write(QStringLiteral("broken.png"), "not an image");
    // A header announcing 20000 x 20000 pixels: refused before anything is allocated.
    const QString huge = dir.write(QStringLiteral("huge.ppm"), "P6\n20000 20000\n255\n");

    LayerCompositor compositor;
    QSignalSpy invalidated(&compositor, &LayerCompositor::invalidated);
    auto layer = compositor.addImageLayer();
    EXPECT_EQ(invalidated.count(), 0); // an empty rectangle has nothing to repaint
    layer->setRect(QRectF(0, 0, 40, 20));
    ASSERT_EQ(invalidated.count(), 1);
    layer->setRect(QRectF(0, 0, 40, 20 + 1e-14));
    EXPECT_EQ(invalidated.count(), 1);

    layer->setFilePath(path, QRect(0, 0, 10, 10));
    EXPECT_EQ(layer->imageSize(), QSize(10, 10));
    EXPECT_EQ(compositor.boundingRect(), QRectF(0, 0, 40, 20));

    QImage canvas(40, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        compositor.paint(painter, QRectF(0, 0, 40, 20));
    }
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(15, 5), qRgb(255, 255, 255)); // at its own size, the clip is 10 wide

    for (const QString& bad : {garbage, huge, dir.filePath(QStringLiteral("missing.png"))}) {
        layer->setFilePath(bad);
        EXPECT_FALSE(layer->imageSize().isValid()) << bad.toStdString();
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        compositor.paint(painter, QRectF(0, 0, 40, 20));
        painter.end();
        EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 255, 255));
    }

    // Stretched and at half opacity over white.
    layer->setFilePath(path);
    layer->setScaleMode(ImageLayer::Stretch);
    layer->setOpacity(0.5);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        compositor.paint(painter, QRectF(0, 0, 40, 20));
    }
    EXPECT_NEAR(qGreen(canvas.pixel(39, 19)), 128, 2);
    EXPECT_EQ(qRed(canvas.pixel(39, 19)), 255);
}
