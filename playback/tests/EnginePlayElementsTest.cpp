// The engine's play-element hooks on a real project: DALI fixtures get DALI fixture elements with
// their patched addresses, and level overrides become direct levels on fixed playback 0.

#include "playback/tests/EngineProjectSupport.h"

#include "playback/DaliPlayEl.h"
#include "playback/PlayElementHooks.h"
#include "playback/PlaybackAPI.h"

#include "model/PixelMatrix.h"
#include "model/fixtures/Fixture.h"
#include "playback/AddLook.h"
#include "playback/VideoPlayEl.h"
#include "programming/FrameArray.h"
#include "programming/Lkel.h"
#include "programming/Look.h"
#include "testsupport/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

using namespace EngineTest;

namespace {

class EnginePlayElements : public EngineProjectTest {
protected:
    EngineHooks hooks() override
    {
        EngineHooks h = EngineProjectTest::hooks();
        h.playFixElement = {};
        h.applyOverride = {};
        return withPlayElementHooks(engine, std::move(h));
    }
    quint32 addLampModel(bool dali)
    {
        FixtureModel m = ModelTest::barModel(1, 1);
        if (dali)
            m.spec.modelClass = FixModelClassDali;
        Parameter p;
        p.type = Parameter::Ltp8;
        p.offset = 0;
        ParamRange r;
        r.to = 255;
        r.flags = ParamRange::DefaultRange;
        p.ranges.push_back(r);
        m.elements[0].parameters[FunctionKind::Intensity] = p;
        return addModel(m);
    }
    // Two elements with a virtual intensity and 8-bit cyan, magenta and yellow.
    quint32 addColourBarModel()
    {
        FixtureModel bar = ModelTest::barModel(2);
        for (auto& element : bar.elements) {
            element.flags = FixtureModelElement::ColourMixFlag;
            for (quint32 kind : {FunctionKind::Intensity, FunctionKind::Cyan, FunctionKind::Magenta, FunctionKind::Yellow}) {
                Parameter p;
                p.type = Parameter::Ltp8;
                p.offset = quint16(kind == 0 ? 0xFFFF : kind - 1);
                p.isVirtual = kind == 0;
                ParamRange r;
                r.to = 255;
                r.flags = ParamRange::DefaultRange;
                p.ranges.push_back(r);
                element.parameters[kind] = p;
            }
        }
        return addModel(bar);
    }

    struct MatrixArray {
        quint32 element = 0;
        quint32 array = 0;
        QUuid id;
    };
    // A project of one fixture in a one-pixel matrix with a frame array of that matrix, and the
    // array's built file in the project's "framearrays" folder: one frame whose magenta byte is
    // the given one.
    MatrixArray addMatrixArray(const QString& projectFolder, quint8 magenta)
    {
        const quint32 f = addFixture(addColourBarModel());
        MatrixArray made;
        made.element = fixture(f)->getElementIds().front();
        PixelMatrix matrix;
        PixmatFixtureInfo item;
        item.fixtureId = f;
        item.elementId = made.element;
        item.position = {0, 0};
        matrix.addItem(item);
        const quint32 matrixId = add(PixelMatrix::ArrayId, matrix);
        made.array = add(FrameArray::ArrayId, FrameArray(FrameArray::PixelMatrixArray, matrixId));
        made.id = get<FrameArray>(FrameArray::ArrayId, made.array)->getUuid(FrameArrayStore::MainArray);
        QDir().mkpath(projectFolder + "/framearrays");
        QFile file(FrameArrayStore::filePath(projectFolder + "/framearrays/", made.id, false));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(12, '\0');
        qToLittleEndian<quint32>(0x5581669B, bytes.data());
        qToBigEndian<quint32>(3, bytes.data() + 4);
        qToBigEndian<quint32>(1, bytes.data() + 8);
        bytes.append(char(0)).append(char(magenta)).append(char(0));
        file.write(bytes);
        return made;
    }
    // The magenta byte the element's frame-array play element reads on the editor playback.
    qint32 playedMagenta(const MatrixArray& made)
    {
        PlaybackBase& playback = *engine.fixedPlayback(PlaybackEngine::EditorPlayback);
        Look look;
        Lkel frames;
        frames.setType(LKEL_FRAME_REF);
        frames.setElementIndex(quint16(made.element));
        frames.setParameterIndex(FunctionKind::Magenta);
        frames.setTarget(quint16(made.array));
        look.addEntry(frames);
        addLookToPlayback(engine, playback, look, 0, -1, 0, false, false);
        PlayFixElement* element = engine.playFixElements().find(made.element);
        if (!element || element->colourParam(1)->playEls().size() != 1)
            return -1;
        const auto* video = dynamic_cast<const VideoPlayEl*>(element->colourParam(1)->playEls().front().get());
        return video ? FrameArrayStore::readChannel(video->frameArray, video->channel, 0) : -1;
    }
};

TEST_F(EnginePlayElements, DaliFixturesGetDaliElementsWithTheirAddresses)
{
    const quint32 plainFixture = addFixture(addLampModel(false));
    edit<Fixture>(Fixture::ArrayId, plainFixture, [](Fixture& f) { f.setDimmerCurve(0); }); // linear
    const quint32 daliFixture = addFixture(addLampModel(true));
    edit<Fixture>(Fixture::ArrayId, daliFixture, [](Fixture& f) { f.setDaliDeviceKind(0); });
    const quint32 plain = fixture(plainFixture)->getElementIds().front();
    const quint32 dali = fixture(daliFixture)->getElementIds().front();
    const quint32 controller = addController(3);
    addUniverse(qint32(controller), {{qint32(dali), 0, 5, 1}}, Patch::ProtocolDali);

    engine.activate(QStringLiteral("/p"));
    auto* daliElement = dynamic_cast<DaliPlayFixElement*>(engine.playFixElements().find(dali));
    ASSERT_NE(daliElement, nullptr);
    ASSERT_EQ(daliElement->targets().entries.size(), 1u);
    EXPECT_EQ(daliElement->targets().entries[0].shortAddress, 5);
    EXPECT_EQ(dynamic_cast<DaliPlayFixElement*>(engine.playFixElements().find(plain)), nullptr);

    // An override of half intensity on both, with the first element's snapshot written back.
    UserApi::OverrideData data;
    data.intensity = 0x8000;
    engine.applyElementsOverride({plain, dali}, data);
    PlayFixElement* element = engine.playFixElements().find(plain);
    ASSERT_NE(element, nullptr);
    element->refresh();
    EXPECT_EQ(element->intensityParam()->output, 128);
    UserApi::OverrideData snapshot;
    snapshot.intensity = UserApi::OverrideData::Snapshot;
    engine.applyElementsOverride({plain}, snapshot);
    EXPECT_EQ(snapshot.intensity, levelToFraction(element->intensityParam()->dimmerRangeOf(), 128));
}

TEST_F(EnginePlayElements, FrameArraysAndPixelMatricesPlayThroughThePixelMap)
{
    const quint32 model = addColourBarModel();
    const quint32 a = addFixture(model);
    const quint32 b = addFixture(model);
    const auto ea = fixture(a)->getElementIds();
    const auto eb = fixture(b)->getElementIds();
    PixelMatrix matrix;
    auto place = [&](quint32 f, quint32 element, qint32 x) {
        PixmatFixtureInfo item;
        item.fixtureId = f;
        item.elementId = element;
        item.position = {x, 0};
        matrix.addItem(item);
    };
    place(a, ea[0], 0);
    place(b, eb[0], 1);
    const quint32 matrixId = add(PixelMatrix::ArrayId, matrix);
    const quint32 arrayId = add(FrameArray::ArrayId, FrameArray(FrameArray::PixelMatrixArray, matrixId));
    engine.activate(QStringLiteral("/p"));
    ASSERT_EQ(engine.project().pixelMatrixMap.at(matrixId).positions.at(eb[0]), 1);

    PlaybackBase& playback = *engine.fixedPlayback(PlaybackEngine::EditorPlayback);
    Look look;
    Lkel frames;
    frames.setType(LKEL_FRAME_REF);
    frames.setElementIndex(quint16(eb[0]));
    frames.setParameterIndex(FunctionKind::Magenta);
    frames.setTarget(quint16(arrayId));
    frames.setValues(100, 0, 0);
    look.addEntry(frames);
    Lkel loose = frames;
    loose.setElementIndex(quint16(ea[1])); // not in the matrix: no pixel, no element
    look.addEntry(loose);
    addLookToPlayback(engine, playback, look, 0, -1, 0, false, false);
    PlayFixElement* second = engine.playFixElements().find(eb[0]);
    ASSERT_EQ(second->colourParam(1)->playEls().size(), 1u);
    const auto* video = dynamic_cast<const VideoPlayEl*>(second->colourParam(1)->playEls().front().get());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->channel, 1u * 3 + 1);
    EXPECT_TRUE(engine.playFixElements().find(ea[1])->colourParam(1)->playEls().empty());
    engine.playFixElements().find(eb[0])->removePlayback(playback);

    // A pixel-matrix effect: full intensity and the three colours from the array on every
    // element of the matrix.
    Look effect;
    Lkel cells;
    cells.setType(LKEL_OTHER_11);
    cells.setParameterIndex(quint8(matrixId));
    cells.setDelayCode(quint16(arrayId));
    cells.setFadeTime(50);
    effect.addEntry(cells);
    addLookToPlayback(engine, playback, effect, 0, -1, INT_MAX, false, false);
    for (quint32 id : {ea[0], eb[0]}) {
        PlayFixElement* element = engine.playFixElements().find(id);
        ASSERT_EQ(element->intensityParam()->playEls().size(), 1u) << id;
        EXPECT_EQ(element->intensityParam()->playEls().front()->heldLevel(), 255);
        EXPECT_EQ(element->intensityParam()->playEls().front()->fadeTime(), 50);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(element->colourParam(c)->playEls().size(), 1u) << id << " " << c;
    }
    EXPECT_TRUE(engine.playFixElements().find(ea[1])->intensityParam()->playEls().empty());
}

// Closing a project makes the frame-array store forget its arrays: the next project's array of
// the same number plays its own file from its own folder.
TEST_F(EnginePlayElements, EachProjectPlaysItsOwnFrameArrays)
{
    TestSupport::TempDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));

    const MatrixArray a = addMatrixArray(first, 17);
    engine.activate(first);
    EXPECT_EQ(playedMagenta(a), 17);
    ASSERT_NE(FrameArrayStore::entry(a.array), nullptr);

    // Rebuilt for the same project, the store keeps what it knows.
    engine.deactivate(true);
    EXPECT_NE(FrameArrayStore::entry(a.array), nullptr);
    engine.activate(first);
    EXPECT_EQ(playedMagenta(a), 17);

    // Closed, and another project opened whose frame array has the same number.
    engine.deactivate();
    EXPECT_EQ(FrameArrayStore::entry(a.array), nullptr);
    Archive::deleteDatabase(m_db);
    m_db = Archive::createDatabase(ModelTest::projectConfig(), Archive::projectArrayTable());
    Archive::setCurrentDatabase(m_db);
    const MatrixArray b = addMatrixArray(second, 99);
    ASSERT_EQ(b.array, a.array);
    ASSERT_NE(b.id, a.id);
    engine.activate(second);
    EXPECT_EQ(playedMagenta(b), 99);
    ASSERT_NE(FrameArrayStore::entry(b.array), nullptr);
    EXPECT_EQ(FrameArrayStore::entry(b.array)->main, b.id);
}

} // namespace
