#pragma once
// A small recording for the tests: universes 0 and 2, ten frames 25 ms apart from 40 ms on,
// written with the recording writer into a folder ("metadata" and "recording/").

#include "io/DmxRecordingFiles.h"
#include "testsupport/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace DmxRecordingTest {

inline DmxUniverseSet universeSet(std::initializer_list<int> numbers)
{
    DmxUniverseSet set(DmxRecordingFormat::UniverseBits);
    for (int n : numbers)
        set.set(size_t(n));
    return set;
}

inline std::array<quint8, 512> frameOf(quint8 value)
{
    std::array<quint8, 512> f;
    f.fill(value);
    return f;
}

struct Recording {
    QString folder;
    QUuid uuid = QUuid::createUuid();
};

inline Recording writeRecordingFolder(const TestSupport::TempDir& dir, const QString& name)
{
    Recording r;
    r.folder = dir.mkdir(name);
    QDir().mkpath(r.folder + QLatin1String("/recording"));
    DmxRecordingFileSet set(r.folder + QLatin1String("/recording"), universeSet({0, 2}), 0);
    EXPECT_TRUE(set.open(true));
    for (int i = 0; i < 10; ++i) {
        const auto f0 = frameOf(quint8(i));
        const auto f2 = frameOf(quint8(100 + i / 2));
        set.writeFrame(0, f0.data(), 512, qint64(i) * 25000000 + 40000000);
        set.writeFrame(2, f2.data(), 512, qint64(i) * 25000000 + 40000000);
    }
    EXPECT_TRUE(set.flush());
    const DmxRecordingMetadata m = dmxRecordingMetadataFor(set, DmxRecordingFormat::ProtocolSacn,
                                                           QStringLiteral("Show"),
                                                           QDateTime::fromSecsSinceEpoch(1700000000));
    QFile meta(r.folder + QLatin1String("/metadata"));
    EXPECT_TRUE(meta.open(QIODevice::WriteOnly));
    meta.write(m.toJson());
    return r;
}

// The folder packed as a ".vqrec" file at path.
inline Recording writeRecordingFile(const TestSupport::TempDir& dir, const QString& name, const QString& path)
{
    const Recording r = writeRecordingFolder(dir, name);
    EXPECT_TRUE(writeDmxRecordingFile(path, r.uuid, r.folder));
    return r;
}

} // namespace DmxRecordingTest
