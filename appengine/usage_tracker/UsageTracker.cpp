#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveException.h"
#include "model/fixtures/PatchRecords.h"
#include "output/Controller.h"
#include "output/EdmxPassThroughBus.h"
#include "output/Universe.h"

#include <memory>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Record store

void UsageTracker::addRecords()
{
    const std::vector<std::function<Archive::ObjectBase*()>> makers = {
        [] { return new CompositionUsage; },      [] { return new ControllerUsage; },
        [] { return new DaliInterfaceUsage; },    [] { return new FixtureUsage; },
        [] { return new FixtureInstanceUsage; },  [] { return new PixtureUsage; },
        [] { return new FixtureModelUsage; },     [] { return new FontUsage; },
        [] { return new FunctionUsage; },         [] { return new GroupUsage; },
        [] { return new GuiFeatureUsage; },       [] { return new InterfaceControlUsage; },
        [] { return new IoMInstanceUsage; },      [] { return new IoModuleUsage; },
        [] { return new KinetPowerSupplyUsage; }, [] { return new LayoutUsage; },
        [] { return new MediaClipUsage; },        [] { return new ObjectFolderUsage; },
        [] { return new PixelMatrixUsage; },      [] { return new RemoteDeviceUsage; },
        [] { return new StaticSceneUsage; },      [] { return new TextSlotUsage; },
        [] { return new TimelineUsage; },         [] { return new TriggerUsage; },
        [] { return new TriggerScriptUsage; },    [] { return new UniverseUsage; },
        [] { return new AdjustmentUsage; },       [] { return new PixtureGroupUsage; },
        [] { return new SpaceUsage; },            [] { return new TagUsage; },
        [] { return new SceneUsage; },            [] { return new StationUsage; },
        [] { return new PlaybackGroupUsage; },    [] { return new DmxRecordingUsage; },
        [] { return new FixtureSamplerUsage; },   [] { return new ThirdPartyDeviceUsage; },
    };
    static constexpr quint32 kinds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                        12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                        24, 25, 26, 28, 29, 30, 31, 32, 35, 36, 38, 40};
    static_assert(std::size(kinds) == 36);
    for (std::size_t i = 0; i < makers.size(); ++i) {
        if (readRecord(kinds[i], true))
            continue;
        Archive::ObjectId id = kinds[i];
        Archive::ObjectPtr record(makers[i]());
        Archive::addObject(Usage::ArrayId, id, record);
    }
}

Archive::ConstObjectPtr<> UsageTracker::readRecord(quint32 kind, bool inContext)
{
    try {
        return inContext ? Archive::getObjectInContext(Usage::ArrayId, kind) : Archive::getObject(Usage::ArrayId, kind);
    } catch (const Archive::archive_exception&) {
        return {};
    }
}

void UsageTracker::runRecordEdit(quint32 kind, const std::function<void(Archive::ObjectBase*)>& change)
{
    std::optional<Archive::EditTransaction> own;
    if (!Archive::isEditing()) {
        try {
            own.emplace();
        } catch (const Archive::archive_exception&) {
            // No edit can be opened here (a change listener is running): the change is lost, as
            // with any error of an edit of our own.
            return;
        }
    }
    try {
        const Archive::ObjectPtr record = Archive::editObject(Usage::ArrayId, kind);
        if (record)
            change(record.get());
        if (own)
            own->commit();
    } catch (const Archive::archive_exception& e) {
        if (own) {
            own.reset(); // rolls back what was not committed
            return;
        }
        throw Archive::archive_exception(e);
    }
}

// ---------------------------------------------------------------------------------------------
// Project feature uses and hints

void UsageTracker::addGuiFeatureUse(qint32 feature)
{
    recordEdit<GuiFeatureUsage>([feature](GuiFeatureUsage& r) { r.addUse(feature); });
}

void UsageTracker::removeGuiFeatureUse(qint32 feature)
{
    recordEdit<GuiFeatureUsage>([feature](GuiFeatureUsage& r) { r.removeUse(feature); });
}

void UsageTracker::addGuiFeatureHint(qint32 key)
{
    recordEdit<GuiFeatureUsage>([key](GuiFeatureUsage& r) { r.addHint(key); });
}

void UsageTracker::removeGuiFeatureHint(qint32 key)
{
    recordEdit<GuiFeatureUsage>([key](GuiFeatureUsage& r) { r.removeHint(key); });
}

bool UsageTracker::isGuiFeatureUsed(qint32 feature)
{
    const auto r = contextRecord<GuiFeatureUsage>();
    return r && r->isUsed(feature);
}

bool UsageTracker::hasGuiFeatureHint(qint32 key)
{
    const auto r = contextRecord<GuiFeatureUsage>();
    return r && r->hasHint(key);
}

qint32 UsageTracker::protocolFeature(quint32 protocolType)
{
    switch (protocolType) {
    case Patch::ProtocolTrellnet:
        return 0;
    case Patch::ProtocolArtNet:
        return 1;
    case Patch::ProtocolKinet:
        return 2;
    case Patch::ProtocolSacn:
        return 3;
    case Patch::ProtocolDvi:
        return 24;
    case Patch::ProtocolZekDmx:
        return 4;
    case Patch::ProtocolFovDmx:
    case Patch::ProtocolFovSdi:
        return 36;
    default:
        return -1;
    }
}

void UsageTracker::addProtocolFeatureUse(quint32 protocolType)
{
    if (const qint32 f = protocolFeature(protocolType); f >= 0)
        addGuiFeatureUse(f);
}

void UsageTracker::removeProtocolFeatureUse(quint32 protocolType)
{
    if (const qint32 f = protocolFeature(protocolType); f >= 0)
        removeGuiFeatureUse(f);
}

void UsageTracker::updateUniverseValueFeatureUse(const QVariant& oldValue, const QVariant& newValue)
{
    const QMetaType keyType = QMetaType::fromType<Patch::UniverseKey>();
    const bool oldIsKey = oldValue.metaType() == keyType;
    const bool newIsKey = newValue.metaType() == keyType;
    if (!oldIsKey && !newIsKey)
        return;
    const quint16 oldProtocol = oldIsKey ? oldValue.value<Patch::UniverseKey>().type : 0;
    const quint16 newProtocol = newIsKey ? newValue.value<Patch::UniverseKey>().type : 0;
    if (oldProtocol == newProtocol)
        return;
    if (newProtocol == Patch::ProtocolArtNet)
        addGuiFeatureUse(1);
    else if (oldProtocol == Patch::ProtocolArtNet)
        removeGuiFeatureUse(1);
    if (newProtocol == Patch::ProtocolFovDmx)
        addGuiFeatureUse(36);
    else if (oldProtocol == Patch::ProtocolFovDmx)
        removeGuiFeatureUse(36);
}

void UsageTracker::updateDaliSensorFeatureUse(qint32 commandKind, bool add)
{
    if (commandKind != 3 && commandKind != 4)
        return;
    add ? addGuiFeatureUse(34) : removeGuiFeatureUse(34);
}

void UsageTracker::setTriggerVariableFeatureUse(quint16 variable, bool add)
{
    if (variable == 0xFFFF)
        return;
    add ? addGuiFeatureUse(18) : removeGuiFeatureUse(18);
}

void UsageTracker::updateTriggerVariableFeatureUse(quint16 oldVariable, quint16 newVariable)
{
    if (oldVariable == 0xFFFF && newVariable != 0xFFFF)
        addGuiFeatureUse(18);
    else if (oldVariable != 0xFFFF && newVariable == 0xFFFF)
        removeGuiFeatureUse(18);
}

void UsageTracker::updateContentTargetTypeFeatures(quint8 contentTarget, bool add)
{
    auto count = [add](qint32 f) { add ? addGuiFeatureUse(f) : removeGuiFeatureUse(f); };
    if (contentTarget >= 2 && contentTarget <= 7)
        count(35);
    count(25);
    if (contentTarget >= 1 && contentTarget <= 7)
        count(26);
}

void UsageTracker::updateControllerReferenceFeatureUse(qint32 controllerReference, bool add)
{
    if (controllerReference >= -7 && controllerReference <= -1)
        return;
    add ? addGuiFeatureUse(31) : removeGuiFeatureUse(31);
}

// ---------------------------------------------------------------------------------------------
// User-number pools

namespace {

constexpr quint32 EdmxBusType = 57;
constexpr quint32 PixtureType = 98;

// Where each numbered type keeps its pool: the record kind, and for per-scope types the map and
// the capacity of a pool made on first use (0: never made on first use).
struct PoolRoute {
    quint32 kind;
    bool scoped;
};

std::optional<PoolRoute> routeOf(quint32 type)
{
    switch (type) {
    case 2: return PoolRoute{Usage::FixtureKind, false};
    case 5: return PoolRoute{Usage::GroupKind, false};
    case 6: return PoolRoute{Usage::StaticSceneKind, false};
    case 14: return PoolRoute{Usage::TimelineKind, false};
    case 16: return PoolRoute{Usage::TriggerKind, false};
    case 19: return PoolRoute{Usage::ControllerKind, false};
    case 21: return PoolRoute{Usage::KinetPowerSupplyKind, false};
    case 24: return PoolRoute{Usage::InterfaceControlKind, true};
    case 25: return PoolRoute{Usage::InterfaceControlKind, true};
    case 36: return PoolRoute{Usage::CompositionKind, true};
    case 41: return PoolRoute{Usage::IoMInstanceKind, true};
    case 43: return PoolRoute{Usage::AdjustmentKind, true};
    case 44: return PoolRoute{Usage::PixtureGroupKind, true};
    case 45: return PoolRoute{Usage::SpaceKind, false};
    case 46: return PoolRoute{Usage::TagKind, false};
    case 47: return PoolRoute{Usage::TagKind, true};
    case 48: return PoolRoute{Usage::SceneKind, false};
    case 50: return PoolRoute{Usage::StationKind, false};
    case 54: return PoolRoute{Usage::PlaybackGroupKind, false};
    case EdmxBusType: return PoolRoute{Usage::ControllerKind, true};
    case PixtureType: return PoolRoute{Usage::PixtureKind, true};
    default: return std::nullopt;
    }
}

// The global pool of a type, or the per-scope map and first-use capacity of a scoped one.
FreeUserNumbers* globalPool(Archive::ObjectBase& record, quint32 type)
{
    switch (type) {
    case 2: return &static_cast<FixtureUsage&>(record).numbers;
    case 5: return &static_cast<GroupUsage&>(record).numbers;
    case 6: return &static_cast<StaticSceneUsage&>(record).numbers;
    case 14: return &static_cast<TimelineUsage&>(record).numbers;
    case 16: return &static_cast<TriggerUsage&>(record).numbers;
    case 19: return &static_cast<ControllerUsage&>(record).numbers;
    case 21: return &static_cast<KinetPowerSupplyUsage&>(record).numbers;
    case 45: return &static_cast<SpaceUsage&>(record).numbers;
    case 46: return &static_cast<TagUsage&>(record).tagSetNumbers;
    case 48: return &static_cast<SceneUsage&>(record).numbers;
    case 50: return &static_cast<StationUsage&>(record).numbers;
    case 54: return &static_cast<PlaybackGroupUsage&>(record).numbers;
    default: return nullptr;
    }
}

std::pair<Usage::PoolMap*, quint32> scopedPools(Archive::ObjectBase& record, quint32 type)
{
    switch (type) {
    case 24: return {&static_cast<InterfaceControlUsage&>(record).pageNumbers, 100000};
    case 25: return {&static_cast<InterfaceControlUsage&>(record).pageSwitcherNumbers, 100000};
    case 36: return {&static_cast<CompositionUsage&>(record).numbers, 100000};
    case 41: return {&static_cast<IoMInstanceUsage&>(record).numbers, 257};
    case 43: return {&static_cast<AdjustmentUsage&>(record).numbers, 100000};
    case 44: return {&static_cast<PixtureGroupUsage&>(record).numbers, 100000};
    case 47: return {&static_cast<TagUsage&>(record).tagNumbers, 100000};
    case EdmxBusType: return {&static_cast<ControllerUsage&>(record).busNumbers, 0};
    case PixtureType: return {&static_cast<PixtureUsage&>(record).numbers, 100000};
    default: return {nullptr, 0};
    }
}

// Record kinds are checked by class before the casts above.
bool isKindRecord(const Archive::ObjectBase* record, quint32 kind)
{
    switch (kind) {
    case Usage::FixtureKind: return dynamic_cast<const FixtureUsage*>(record);
    case Usage::GroupKind: return dynamic_cast<const GroupUsage*>(record);
    case Usage::StaticSceneKind: return dynamic_cast<const StaticSceneUsage*>(record);
    case Usage::TimelineKind: return dynamic_cast<const TimelineUsage*>(record);
    case Usage::TriggerKind: return dynamic_cast<const TriggerUsage*>(record);
    case Usage::ControllerKind: return dynamic_cast<const ControllerUsage*>(record);
    case Usage::KinetPowerSupplyKind: return dynamic_cast<const KinetPowerSupplyUsage*>(record);
    case Usage::InterfaceControlKind: return dynamic_cast<const InterfaceControlUsage*>(record);
    case Usage::CompositionKind: return dynamic_cast<const CompositionUsage*>(record);
    case Usage::IoMInstanceKind: return dynamic_cast<const IoMInstanceUsage*>(record);
    case Usage::AdjustmentKind: return dynamic_cast<const AdjustmentUsage*>(record);
    case Usage::PixtureGroupKind: return dynamic_cast<const PixtureGroupUsage*>(record);
    case Usage::SpaceKind: return dynamic_cast<const SpaceUsage*>(record);
    case Usage::TagKind: return dynamic_cast<const TagUsage*>(record);
    case Usage::SceneKind: return dynamic_cast<const SceneUsage*>(record);
    case Usage::StationKind: return dynamic_cast<const StationUsage*>(record);
    case Usage::PlaybackGroupKind: return dynamic_cast<const PlaybackGroupUsage*>(record);
    case Usage::PixtureKind: return dynamic_cast<const PixtureUsage*>(record);
    default: return false;
    }
}

FreeUserNumbers* poolIn(Archive::ObjectBase& record, quint32 type, quint32 scope, bool create)
{
    if (FreeUserNumbers* pool = globalPool(record, type))
        return pool;
    const auto [pools, capacity] = scopedPools(record, type);
    if (!pools)
        return nullptr;
    const auto it = pools->find(scope);
    if (it != pools->end())
        return &it->second;
    if (!create || capacity == 0)
        return nullptr;
    return &pools->emplace(scope, FreeUserNumbers(capacity)).first->second;
}

Usage::NumberIndex* numberIndexIn(Archive::ObjectBase& record, quint32 type)
{
    switch (type) {
    case 2: return &static_cast<FixtureUsage&>(record).numberIndex;
    case 48: return &static_cast<SceneUsage&>(record).numberIndex;
    case 50: return &static_cast<StationUsage&>(record).numberIndex;
    default: return nullptr;
    }
}

// The record of a numbered type as the changing operations see it (inside the caller's edit).
Archive::ObjectBase* editPoolRecord(quint32 type)
{
    const auto route = routeOf(type);
    if (!route)
        return nullptr;
    const Archive::ObjectPtr record = Archive::editObject(Usage::ArrayId, route->kind);
    return isKindRecord(record.get(), route->kind) ? record.get() : nullptr;
}

} // namespace

PoolView UsageTracker::numberPool(quint32 type, quint32 scope)
{
    const auto route = routeOf(type);
    if (!route)
        return {};
    Archive::ConstObjectPtr<> record = readRecord(route->kind, true);
    if (!isKindRecord(record.get(), route->kind))
        return {};
    // Looking up never creates: the record is only read here.
    auto& readable = const_cast<Archive::ObjectBase&>(*record);
    const FreeUserNumbers* pool = poolIn(readable, type, scope, false);
    return pool ? PoolView(std::move(record), pool) : PoolView();
}

FreeUserNumbers* UsageTracker::editNumberPool(quint32 type, quint32 scope)
{
    Archive::ObjectBase* record = editPoolRecord(type);
    return record ? poolIn(*record, type, scope, true) : nullptr;
}

UsageView<Usage::NumberIndex> UsageTracker::numberIndex(quint32 type)
{
    const auto route = routeOf(type);
    if (!route)
        return {};
    Archive::ConstObjectPtr<> record = readRecord(route->kind, true);
    if (!isKindRecord(record.get(), route->kind))
        return {};
    const Usage::NumberIndex* index = numberIndexIn(const_cast<Archive::ObjectBase&>(*record), type);
    return index ? UsageView<Usage::NumberIndex>(std::move(record), *index) : UsageView<Usage::NumberIndex>();
}

bool UsageTracker::isNumberFree(quint32 type, quint32 number, quint32 scope)
{
    const PoolView pool = numberPool(type, scope);
    return pool && pool->isFree(number);
}

quint32 UsageTracker::peekNextNumber(quint32 type, quint32 scope)
{
    const PoolView pool = numberPool(type, scope);
    return pool ? pool->peekNext() : 0;
}

quint32 UsageTracker::findFreeNumber(quint32 type, quint32 start, bool forward, quint32 scope)
{
    const PoolView pool = numberPool(type, scope);
    return pool ? pool->findFree(start, forward) : 0;
}

quint32 UsageTracker::allocateNumber(quint32 type, quint32 scope)
{
    Archive::ObjectBase* record = editPoolRecord(type);
    if (!record)
        return 0;
    FreeUserNumbers* pool = poolIn(*record, type, scope, true);
    if (!pool)
        return 0;
    const quint32 number = pool->allocate();
    if (number != 0)
        if (Usage::NumberIndex* index = numberIndexIn(*record, type))
            index->insert(scope, number);
    return number;
}

void UsageTracker::claimNumber(quint32 type, quint32 number, bool moveHint, quint32 scope)
{
    Archive::ObjectBase* record = editPoolRecord(type);
    if (!record)
        return;
    FreeUserNumbers* pool = poolIn(*record, type, scope, true);
    if (pool)
        pool->take(number, moveHint);
    // A number outside the pool is no number: it is not indexed either.
    if (number == 0 || (pool && number >= pool->capacity()))
        return;
    if (Usage::NumberIndex* index = numberIndexIn(*record, type))
        index->insert(scope, number);
}

void UsageTracker::releaseNumber(quint32 type, quint32 number, quint32 scope)
{
    Archive::ObjectBase* record = editPoolRecord(type);
    if (!record)
        return;
    FreeUserNumbers* pool = poolIn(*record, type, scope, true);
    if (pool)
        pool->release(number);
    if (pool && number >= pool->capacity())
        return;
    if (Usage::NumberIndex* index = numberIndexIn(*record, type))
        index->eraseObject(scope);
}

void UsageTracker::addControllerBusNumbers(const Controller& controller)
{
    const quint32 controllerId = controller.objectId;
    if (ControllerUsage* r = editRecord<ControllerUsage>())
        r->busNumbers.try_emplace(controllerId, FreeUserNumbers(100000));
    const auto& buses = controller.getEdmxPassThroughBuses();
    for (auto bus = buses.find_first(); bus != buses.npos; bus = buses.find_next(bus)) {
        const Archive::ConstObjectPtr<EdmxPassThroughBus> b(Archive::getObject(EdmxPassThroughBus::ArrayId, quint32(bus)));
        if (b)
            claimNumber(EdmxBusType, quint32(b->getUserNumber()), true, controllerId);
    }
}

void UsageTracker::removeControllerBusNumbers(const Controller& controller)
{
    const quint32 controllerId = controller.objectId;
    const auto& buses = controller.getEdmxPassThroughBuses();
    for (auto bus = buses.find_first(); bus != buses.npos; bus = buses.find_next(bus)) {
        const Archive::ConstObjectPtr<EdmxPassThroughBus> b(Archive::getObject(EdmxPassThroughBus::ArrayId, quint32(bus)));
        if (b)
            releaseNumber(EdmxBusType, quint32(b->getUserNumber()), controllerId);
    }
}
