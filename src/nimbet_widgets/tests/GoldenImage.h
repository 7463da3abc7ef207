#pragma once
// Grabbed pictures against the golden images in the folder the test program names in
// ORCHELIN_GOLDEN_DIR. With ORCHELIN_UPDATE_GOLDEN set, a comparison writes the picture as the
// new golden image instead.

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

inline ::testing::AssertionResult matchesGolden(const QImage& picture, const char* name)
{
    const QString path = QDir(QStringLiteral(ORCHELIN_GOLDEN_DIR)).filePath(QString::fromLatin1(name) + ".png");
    const QImage actual = picture.convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIsSet("ORCHELIN_UPDATE_GOLDEN")) {
        QDir().mkpath(QStringLiteral(ORCHELIN_GOLDEN_DIR));
        if (!actual.save(path))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no golden image " << path.toStdString();
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << name << ": size " << actual.width() << "x" << actual.height()
                                             << ", golden " << expected.width() << "x" << expected.height();
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return ::testing::AssertionFailure()
                       << name << ": pixel (" << x << ", " << y << ") is " << std::hex << actual.pixel(x, y)
                       << ", golden " << expected.pixel(x, y);
        }
    }
    return ::testing::AssertionSuccess();
}
