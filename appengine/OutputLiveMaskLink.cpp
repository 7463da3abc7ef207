#include "appengine/OutputLiveMaskLink.h"

#include "appengine/usage_tracker/EngineLookups.h"
#include "archive/ArchiveAccess.h"
#include "editor/OutputLiveMask.h"
#include "model/fixtures/Fixture.h"

namespace OutputLiveMaskLink {

void install()
{
    OutputLiveMask::Lookups lookups;
    lookups.layoutElements = [](qint32 layout) {
        std::vector<quint32> elements;
        if (layout < 0)
            return elements;
        const boost::dynamic_bitset<> fixtures = EngineLookups::spaceFixtures(quint32(layout));
        for (std::size_t f = fixtures.find_first(); f != boost::dynamic_bitset<>::npos; f = fixtures.find_next(f)) {
            const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(Fixture::ArrayId, Archive::ObjectId(f)));
            if (fixture)
                elements.insert(elements.end(), fixture->getElementIds().begin(), fixture->getElementIds().end());
        }
        return elements;
    };
    lookups.daliInterfaceUniverse = [](qint32 daliInterface) {
        return daliInterface < 0 ? -1 : EngineLookups::universeOfKey(quint32(daliInterface));
    };
    OutputLiveMask::instance().setLookups(std::move(lookups));
}

void uninstall()
{
    OutputLiveMask::instance().setLookups({});
}

} // namespace OutputLiveMaskLink
