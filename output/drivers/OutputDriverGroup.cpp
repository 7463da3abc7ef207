#include "output/drivers/OutputDriverGroup.h"

#include "playback/PlaybackEngine.h"
#include "playback/PlayFixElement.h"

#include "archive/ArchiveAccess.h"
#include "model/fixtures/FixtureModel.h"
#include "output/Universe.h"

OutputDriverGroup::~OutputDriverGroup() = default;

OutputDriver* OutputDriverGroup::driver(quint16 protocolType) const
{
    auto it = m_drivers.find(protocolType);
    return it == m_drivers.end() ? nullptr : it->second.driver.get();
}

int OutputDriverGroup::useCount(quint16 protocolType) const
{
    auto it = m_drivers.find(protocolType);
    return it == m_drivers.end() ? 0 : it->second.useCount;
}

OutputDriver* OutputDriverGroup::driverOf(const Universe& universe) const { return driver(universe.getKey().type); }

void OutputDriverGroup::addUniverse(const Universe& universe, bool dumpToFile)
{
    const quint16 type = universe.getKey().type;
    auto it = m_drivers.find(type);
    if (it == m_drivers.end()) {
        std::unique_ptr<OutputDriver> made = createOutputDriver(type, m_controllerId);
        if (!made)
            return;
        it = m_drivers.emplace(type, Slot{std::move(made), 0}).first;
    }
    ++it->second.useCount;
    it->second.driver->addUniverse(universe, dumpToFile);
}

void OutputDriverGroup::removeUniverse(const Universe& universe)
{
    auto it = m_drivers.find(universe.getKey().type);
    if (it == m_drivers.end())
        return;
    if (--it->second.useCount <= 0)
        m_drivers.erase(it); // the last universe of the type: the driver goes with its outputs
    else
        it->second.driver->removeUniverse(universe);
}

void OutputDriverGroup::addChannelSource(const Universe& universe, quint32, const Patch::FixtureRecord& entry,
                                         PlayFixElement* element)
{
    OutputDriver* d = driverOf(universe);
    const FixtureModelElement* model = element ? element->modelElement() : nullptr;
    if (d && model)
        d->patchFixture(universe, *model, entry, *element);
}

void OutputDriverGroup::removeChannelSource(const Universe& universe, const Patch::FixtureRecord& entry)
{
    if (OutputDriver* d = driverOf(universe))
        d->unpatchFixture(universe, entry);
}

void OutputDriverGroup::addPixelSource(const Universe& universe, quint16 fixtureModelId, const Patch::PixtureRecord& entry,
                                       qint32 pixelIndex, qint32 tableIndex)
{
    OutputDriver* d = driverOf(universe);
    if (!d || !Archive::findArray(FixtureModel::ArrayId))
        return;
    const Archive::ConstObjectPtr<FixtureModel> model(Archive::getObject(FixtureModel::ArrayId, fixtureModelId));
    if (model)
        d->patchPixture(universe, *model, entry, pixelIndex, tableIndex);
}

void OutputDriverGroup::removePixelSource(const Universe& universe, const Patch::PixtureRecord& entry)
{
    if (OutputDriver* d = driverOf(universe))
        d->unpatchPixture(universe, entry);
}

void OutputDriverGroup::swapChannelSources(const Universe& universe, ChannelSourceList& sources)
{
    if (OutputDriver* d = driverOf(universe))
        d->swapChannelSources(universe, sources.sources);
}

qint32 OutputDriverGroup::parkChannel(const Universe& universe, qint32 channel, quint8 value)
{
    OutputDriver* d = driverOf(universe);
    return d && d->parkChannel(universe, channel, value) ? 1 : 0;
}

void OutputDriverGroup::unparkChannel(const Universe& universe, qint32 channel)
{
    if (OutputDriver* d = driverOf(universe))
        d->unparkChannel(universe, channel);
}

bool OutputDriverGroup::copyChannelSources(const Universe& universe, std::vector<ChannelSource>& copy) const
{
    OutputDriver* d = driverOf(universe);
    return d && d->getChannelSources(universe, copy);
}

void OutputDriverGroup::outputFrames()
{
    for (auto& [type, slot] : m_drivers)
        slot.driver->outputFrames();
}

void OutputDriverGroup::refreshControllerSettings()
{
    for (auto& [type, slot] : m_drivers)
        slot.driver->refreshControllerSettings();
}

void OutputDriverGroup::refreshUsage()
{
    for (auto& [type, slot] : m_drivers)
        slot.driver->refreshUsage();
}

void installOutputDrivers(PlaybackEngine& engine)
{
    registerOutputDriverType();
    EngineHooks hooks = engine.hooks();
    hooks.driverGroup = [](const Archive::ConstObjectPtr<Controller>&, quint32 controllerId) -> std::unique_ptr<DriverGroup> {
        return std::make_unique<OutputDriverGroup>(qint32(controllerId));
    };
    engine.setHooks(std::move(hooks));
}
