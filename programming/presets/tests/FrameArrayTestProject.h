#pragma once
// A project for frame-array builds: one fixture of four colour-mixing elements on a 4 x 1 pixel
// matrix, a frame array made for the matrix, the build's folder, and the frame array's file read
// back.

#include "programming/presets/BuildWork.h"
#include "programming/presets/TimelineBuilder.h"

#include "model/PixelMatrix.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "playback/FrameArrayStore.h"
#include "programming/FrameArray.h"
#include "programming/TimelineFragment.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>

#include <atomic>
#include <memory>
#include <utility>

namespace PresetTest {

// A bar of `count` colour-mixing elements, one channel each for cyan, magenta and yellow; the
// first element's cyan reversed when asked.
inline FixtureModel colourModel(quint16 count, bool invertFirstCyan = false)
{
    FixtureModel m = ModelTest::barModel(count, 3);
    for (FixtureModelElement& e : m.elements) {
        e.flags |= FixtureModelElement::ColourMixFlag;
        for (quint32 f = 1; f <= 3; ++f) {
            Parameter p;
            p.type = Parameter::Ltp8;
            p.offset = quint16(f - 1);
            ParamRange r;
            r.from = 0;
            r.to = 255;
            if (invertFirstCyan && f == 1 && e.index == 0)
                r.flags |= ParamRange::Reversed;
            p.ranges.push_back(r);
            e.parameters[f] = p;
        }
    }
    return m;
}

class FrameArrayProject : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        TimelineBuilder::initialise(dir.path(), 0); // no workers; makes the folder
        const quint32 fixtureId = addFixture(addModel(colourModel(4)));
        PixelMatrix m;
        m.setSize(QSize(4, 1));
        PixmatFixtureInfo item;
        item.fixtureId = fixtureId;
        item.position = {0, 0};
        m.addItem(item);
        matrix = add(PixelMatrix::ArrayId, m);
        frameArray = add(FrameArray::ArrayId, FrameArray(FrameArray::PixelMatrixArray, matrix));
    }
    void TearDown() override
    {
        TimelineBuilder::shutdown();
        FrameArrayStore::clear();
        ModelTest::ProjectDatabase::TearDown();
    }

    template <class Record>
    TimelineFragment fragment(qint32 type, const Record& record, qint32 durationMs = 4000)
    {
        TimelineEl e;
        e.setType(type);
        *e.parameters.record<Record>() = record;
        e.linkedRows = {makeRowKey(4, quint16(matrix))};
        return TimelineFragment(e, frameArray, 0, durationMs, 0, 0);
    }
    QString folder() const { return dir.path() + "/framearrays/"; }
    QString mainFile()
    {
        return FrameArrayStore::filePath(folder(), get<FrameArray>(FrameArray::ArrayId, frameArray)->getUuid(-1), false);
    }
    // Forgets the built file, so that the next build writes it again.
    void forget()
    {
        FrameArrayStore::clear();
        QFile::remove(mainFile());
    }
    // Frame count and the bytes after the 12-byte header of the frame array's file; nothing when
    // there is no file.
    std::pair<quint32, QByteArray> built()
    {
        QFile f(mainFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        if (bytes.size() < 12)
            return {};
        const quint32 frames = quint32(quint8(bytes[8])) << 24 | quint32(quint8(bytes[9])) << 16
                               | quint32(quint8(bytes[10])) << 8 | quint8(bytes[11]);
        return {frames, bytes.mid(12)};
    }

    TestSupport::TempDir dir;
    quint32 matrix = 0;
    quint32 frameArray = 0;
    TimelineBuilder::CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
};

} // namespace PresetTest
