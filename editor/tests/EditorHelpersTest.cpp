#include "editor/OutputLiveMask.h"

#include "output/Universe.h"

#include "../../model/fixtures/tests/ProjectTestSupport.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace {

class LiveMaskProject : public ModelTest::ProjectDatabase {};

TEST_F(LiveMaskProject, EveryChannelOfTheUniverseKindIsFree)
{
    const quint32 dmx = add(Universe::ArrayId, Universe(1, Patch::UniverseKey{Patch::ProtocolDmx, 1, 0}));
    const quint32 sdi = add(Universe::ArrayId, Universe(2, Patch::UniverseKey{Patch::ProtocolFovSdi, 3, 1}));
    const quint32 dali = add(Universe::ArrayId, Universe(3, Patch::UniverseKey{Patch::ProtocolDali, 4, 0}));

    const OutputLiveMask& mask = OutputLiveMask::instance();
    EXPECT_EQ(&mask, &OutputLiveMask::instance());
    EXPECT_EQ(mask.channelMask(qint32(dmx)), std::vector<quint64>(8, ~quint64(0)));
    EXPECT_EQ(mask.channelMask(qint32(sdi)), std::vector<quint64>(24, ~quint64(0)));
    // The live packet carries a 512-channel mask even for the small universes.
    EXPECT_EQ(mask.channelMask(qint32(dali)), std::vector<quint64>(8, ~quint64(0)));
    EXPECT_TRUE(mask.channelMask(qint32(dmx + 100)).empty());
    EXPECT_TRUE(mask.channelMask(-1).empty());
}

} // namespace
