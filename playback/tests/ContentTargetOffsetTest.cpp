// The content-target and adjustment offset readers answer on the playback thread, or while no
// playback thread runs; any other thread gets 0 while the engine runs.

#include "playback/tests/EngineProjectSupport.h"

#include "playback/PlaybackAPI.h"

#include "model/Composition.h"

using namespace EngineTest;

namespace {

class OffsetComposition : public RecordingComposition {
public:
    OffsetComposition() : RecordingComposition({0}) {}
    qint32 contentTargetValue(qint32 property, qint32, quint8 target) const override
    {
        return property == 2 && target == 0 ? 0x18000 : 0;
    }
};

class Offsets : public EngineProjectTest {
protected:
    Offsets() : EngineProjectTest(true) {}
    EngineHooks hooks() override
    {
        EngineHooks h = EngineProjectTest::hooks();
        h.compositionElement = [](const Archive::ConstObjectPtr<Controller>&, quint32) {
            return std::make_unique<OffsetComposition>();
        };
        return h;
    }
};

} // namespace

TEST_F(Offsets, ContentTargetOffsetsOnlyOffThePlaybackThreadWhenItIsNotRunning)
{
    const quint32 controller = addController(4);
    Composition composition;
    composition.setControllerNumber(controller);
    const quint32 id = add(EngineArrays::Composition, composition);
    engine.activate(QStringLiteral("/p"));

    EXPECT_FLOAT_EQ(PlaybackAPI::contentTargetOffset(2, qint32(id), 0), 1.5f);
    EXPECT_FLOAT_EQ(PlaybackAPI::contentTargetOffset(1, qint32(id), 0), 0.0f);
    EXPECT_FLOAT_EQ(PlaybackAPI::contentTargetOffset(2, qint32(id) + 50, 0), 0.0f); // unknown composition
    EXPECT_FLOAT_EQ(PlaybackAPI::contentTargetOffset(2, -1, 0), 0.0f);

    run();
    EXPECT_FLOAT_EQ(PlaybackAPI::contentTargetOffset(2, qint32(id), 0), 0.0f);
    EXPECT_FLOAT_EQ(PlaybackAPI::adjustmentOffset(2, 1), 0.0f);
}
