// Project fixture models by key, uuid and id with their colour channels; the users of fixture
// samplers; DALI interface owners and counts per controller; function ids.

#include "appengine/usage_tracker/UsageInternal.h"

#include "model/RemoteDevice.h"
#include "model/fixtures/FixtureModel.h"

#include <algorithm>

using namespace UsageInternal;

namespace {

constexpr quint32 ControllerArray = 19;
constexpr quint32 RemoteDeviceArray = 20;
constexpr quint32 NamedFunctionsFeature = 38;

template <class Multimap>
void eraseValue(Multimap& map, const typename Multimap::key_type& key, quint32 value)
{
    const auto [first, last] = map.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second == value) {
            map.erase(it);
            return;
        }
}

} // namespace

// ---- Fixture models

void UsageTracker::addFixtureModel(const FixtureModel& model)
{
    FixtureModelUsage* r = editRecord<FixtureModelUsage>();
    if (!r || r->entries.contains(model.objectId))
        return;
    FixtureModelUsage::Entry entry;
    entry.key = model.key().word();
    entry.uuid = model.spec.uuid;
    entry.modelId = model.objectId;
    entry.hasNamedFunctions = !model.hueTables.empty();
    for (const FixtureModelElement& element : model.elements) {
        if ((element.flags & 0x10) == 0)
            continue;
        for (const auto& parameter : element.parameters) // ascending function id
            if (model.hasId(parameter.first))
                entry.colourChannels[model.getHueTableName(parameter.first)] = qint32(parameter.first);
    }
    if (r->mergedBuilt)
        for (const auto& channel : entry.colourChannels)
            FixtureModelUsage::addMergedName(r->mergedChannels, channel.first);
    r->byKey.emplace(entry.key, entry.modelId);
    r->byUuid.emplace(entry.uuid, entry.modelId);
    const bool named = entry.hasNamedFunctions;
    r->entries.emplace(entry.modelId, std::move(entry));
    if (named)
        addGuiFeatureUse(NamedFunctionsFeature);
}

void UsageTracker::removeFixtureModel(const FixtureModel& model)
{
    FixtureModelUsage* r = editRecord<FixtureModelUsage>();
    if (!r)
        return;
    // The model's own entry: another model filed under the same key keeps its entry. A model
    // that carries no object id (a copy) can only be found by its key: the first filed with it.
    auto it = r->entries.find(model.objectId);
    if (it == r->entries.end() && model.objectId == Archive::INVALID_OBJECT) {
        const auto byKey = r->byKey.find(model.key().word());
        if (byKey != r->byKey.end())
            it = r->entries.find(byKey->second);
    }
    if (it == r->entries.end())
        return;
    const bool named = it->second.hasNamedFunctions;
    eraseValue(r->byKey, it->second.key, it->second.modelId);
    eraseValue(r->byUuid, it->second.uuid, it->second.modelId);
    r->entries.erase(it);
    r->mergedChannels.clear();
    r->mergedBuilt = false;
    if (named)
        removeGuiFeatureUse(NamedFunctionsFeature);
}

qint32 UsageTracker::findFixtureModel(quint32 key)
{
    const auto r = contextRecord<FixtureModelUsage>();
    if (!r)
        return -1;
    const auto it = r->byKey.find(key); // the first of equal keys
    return it == r->byKey.end() ? -1 : qint32(it->second);
}

qint32 UsageTracker::fixtureModelIdOf(const FixtureModel& model)
{
    const auto r = contextRecord<FixtureModelUsage>();
    if (!r)
        return -1;
    if (const auto it = r->byKey.find(model.key().word()); it != r->byKey.end())
        return qint32(it->second);
    if (model.spec.uuid.isNull())
        return -1;
    const auto it = r->byUuid.find(model.spec.uuid);
    return it == r->byUuid.end() ? -1 : qint32(it->second);
}

qint32 UsageTracker::colourChannelOf(quint32 modelId, const QString& name)
{
    const auto r = contextRecord<FixtureModelUsage>();
    if (!r)
        return -1;
    const auto entry = r->entries.find(modelId);
    if (entry == r->entries.end())
        return -1;
    const auto it = entry->second.colourChannels.find(name);
    return it == entry->second.colourChannels.end() ? -1 : it->second;
}

UsageView<std::map<QString, qint32>> UsageTracker::colourChannelsOf(quint32 modelId)
{
    const auto r = contextRecord<FixtureModelUsage>();
    if (!r)
        return {};
    const auto entry = r->entries.find(modelId);
    if (entry == r->entries.end())
        return {};
    return viewOf(r, entry->second.colourChannels);
}

std::vector<std::pair<QString, int>> UsageTracker::colourChannelNames()
{
    const auto r = contextRecord<FixtureModelUsage>();
    if (!r)
        return {};
    if (r->mergedBuilt)
        return r->mergedChannels;
    // A committed record is shared with readers on other threads and never changes in place:
    // the list is kept only in the calling thread's own edit.
    if (isEditing()) {
        FixtureModelUsage* edited = editRecord<FixtureModelUsage>();
        edited->mergedChannels = edited->buildMergedList();
        edited->mergedBuilt = true;
        return edited->mergedChannels;
    }
    return r->buildMergedList();
}

void UsageTracker::setSamplerUser(quint32 samplerId, quint32 arrayId, quint32 objectId)
{
    if (samplerId == 0xFFFFFFFFu)
        return;
    if (FixtureSamplerUsage* r = editRecord<FixtureSamplerUsage>())
        r->samplerUsers[samplerId] = Usage::UserReference{arrayId, objectId};
}

void UsageTracker::forgetSampler(quint32 samplerId)
{
    if (samplerId == 0xFFFFFFFFu)
        return;
    if (FixtureSamplerUsage* r = editRecord<FixtureSamplerUsage>())
        r->samplerUsers.erase(samplerId);
}

quint64 UsageTracker::samplerUser(quint32 samplerId)
{
    const auto r = contextRecord<FixtureSamplerUsage>();
    if (!r)
        return ~quint64(0);
    const auto it = r->samplerUsers.find(samplerId);
    if (it == r->samplerUsers.end())
        return ~quint64(0);
    return quint64(it->second.arrayId) | (quint64(it->second.objectId) << 32);
}

// ---- DALI interfaces

namespace {

// The controller an owner counts for, -1 when none.
qint32 ownerController(const DaliInterfaceOwner& owner)
{
    if (owner.arrayId == qint32(ControllerArray))
        return owner.objectId;
    if (owner.arrayId == qint32(RemoteDeviceArray)) {
        const auto device = contextObject<RemoteDevice>(RemoteDeviceArray, quint32(owner.objectId));
        return device ? qint32(device->getControllerId()) : -1;
    }
    return -1;
}

void count(DaliInterfaceUsage& r, qint32 controller, qint32 step)
{
    if (controller == -1)
        return;
    qint32& n = r.controllerCounts[controller];
    n = std::max(0, n + step);
    if (n <= 0)
        r.controllerCounts.erase(controller);
}

} // namespace

void UsageTracker::assignDaliInterface(qint32 interfaceId, const DaliInterfaceOwner& owner)
{
    if (interfaceId == -1)
        return;
    DaliInterfaceUsage* r = editRecord<DaliInterfaceUsage>();
    if (!r || r->owners.contains(interfaceId))
        return; // the first owner stays until the interface is unassigned
    r->owners.emplace(interfaceId, owner);
    const qint32 controller = ownerController(owner);
    if (controller == -1)
        return;
    r->countedControllers[interfaceId] = controller;
    count(*r, controller, +1);
}

void UsageTracker::unassignDaliInterface(qint32 interfaceId)
{
    DaliInterfaceUsage* r = editRecord<DaliInterfaceUsage>();
    if (!r)
        return;
    const auto it = r->owners.find(interfaceId);
    if (it == r->owners.end())
        return;
    r->owners.erase(it);
    const auto counted = r->countedControllers.find(interfaceId);
    if (counted == r->countedControllers.end())
        return;
    count(*r, counted->second, -1);
    r->countedControllers.erase(counted);
}

DaliInterfaceOwner UsageTracker::daliInterfaceOwner(qint32 interfaceId)
{
    const auto r = contextRecord<DaliInterfaceUsage>();
    if (!r)
        return {};
    const auto it = r->owners.find(interfaceId);
    return it == r->owners.end() ? DaliInterfaceOwner() : it->second;
}

qint32 UsageTracker::daliInterfaceCountOfController(qint32 controllerId)
{
    const auto r = contextRecord<DaliInterfaceUsage>();
    if (!r)
        return 0;
    const auto it = r->controllerCounts.find(controllerId);
    return it == r->controllerCounts.end() ? 0 : it->second;
}

bool UsageTracker::controllerHasDaliInterfaces(qint32 controllerId)
{
    return daliInterfaceCountOfController(controllerId) > 0;
}

quint32 UsageTracker::takeDaliInterfaceNumber()
{
    DaliInterfaceUsage* r = editRecord<DaliInterfaceUsage>();
    return r ? r->nextNumber.take() : 0;
}

// ---- Function ids

qint32 UsageTracker::takeFunctionId()
{
    FunctionUsage* r = editRecord<FunctionUsage>();
    if (!r)
        return -1;
    const auto id = r->freeIds.find_first();
    if (id == Usage::Bits::npos || id >= FunctionUsage::Capacity)
        return -1;
    r->freeIds.reset(id);
    return qint32(id);
}

void UsageTracker::mapLibraryFunction(qint32 libraryIndex, qint32 functionId)
{
    // Function objects live at ids 0 to 127; anything else names no project function.
    if (functionId < 0 || functionId >= qint32(FunctionUsage::Capacity))
        return;
    if (FunctionUsage* r = editRecord<FunctionUsage>())
        r->libraryFunctions[libraryIndex] = functionId;
}

qint32 UsageTracker::freeFunctionIdCount()
{
    const auto r = contextRecord<FunctionUsage>();
    return r ? qint32(r->freeIds.count()) : 0;
}

UsageView<std::map<qint32, qint32>> UsageTracker::libraryFunctionMap()
{
    const auto r = contextRecord<FunctionUsage>();
    return r ? viewOf(r, r->libraryFunctions) : UsageView<std::map<qint32, qint32>>();
}

void UsageTracker::resetFunctionIds()
{
    FunctionUsage* r = editRecord<FunctionUsage>();
    if (!r)
        return;
    r->freeIds.resize(FunctionUsage::Capacity);
    r->freeIds.set();
    for (quint32 id = 0; id < 32; ++id)
        r->freeIds.reset(id);
}

void UsageTracker::takeFunctionIdOf(quint32 functionId)
{
    if (functionId >= FunctionUsage::Capacity)
        return;
    if (FunctionUsage* r = editRecord<FunctionUsage>())
        r->freeIds.reset(functionId);
}
