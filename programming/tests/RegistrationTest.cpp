#include "programming/ColourGradient.h"
#include "programming/Curves.h"
#include "programming/CustomPreset.h"
#include "programming/Look.h"
#include "programming/TimelineEl.h"
#include "programming/TriggerDirectory.h"

#include "archive/ClassRegistry.h"
#include "model/ArchiveTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ProgrammingRegistration, EveryClassOfTheseRecordsIsMadeByItsId)
{
    const quint32 ids[] = {171, 172, 173, 182, 183, 184, 185, 193, 194, 202, 204, 205, 208, 209, 210, 251, 273, 275, 335};
    for (quint32 id : ids) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Model::isTypeBuilt(id));
        const std::unique_ptr<Archive::ObjectBase> made(DirectoryTransponderBase::createObject(int(id)));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->typeId(), id);
    }
    const std::unique_ptr<Archive::ObjectBase> path(DirectoryTransponderBase::createObject(208));
    EXPECT_NE(dynamic_cast<CrossfadePath*>(path.get()), nullptr);
}

TEST(ProgrammingRegistration, TheTriggerDirectoryIsMadeByItsIdAndCopiesItsKeys)
{
    const std::unique_ptr<Archive::ObjectBase> made(DirectoryTransponderBase::createObject(170));
    auto* directory = dynamic_cast<TriggerDirectory*>(made.get());
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory->typeId(), 170u);
    ASSERT_TRUE(directory->assign(4, 2.5));
    const std::unique_ptr<Archive::ObjectBase> copy(directory->clone());
    EXPECT_EQ(dynamic_cast<TriggerDirectory*>(copy.get())->numberOf(4), 2.5);
}

} // namespace
