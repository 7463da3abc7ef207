// The steps of the load fix-up pass that upgrade fixture models, fixture functions and groups
// saved by older versions.

#include "appengine/fixups/FixupAccess.h"
#include "appengine/fixups/LoadFixups.h"
#include "appengine/fixups/ProjectObjects.h"

#include "archive/ArchiveException.h"
#include "fixtures/Function.h"
#include "model/Group.h"
#include "model/LegacyStreamedData.h"
#include "model/ViewStates.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"
#include "programming/StaticScene.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <bitset>
#include <vector>

namespace LoadFixupSteps {

namespace {

constexpr quint32 PlaybackGroupArray = 54;
constexpr quint32 OldGroupArrayObject = 4;
constexpr quint16 NoDmxOutputFlag = 8192;
constexpr quint32 CreatedFunctionKind = 128;
constexpr quint8 NotSubUnit = 255;

} // namespace

// ---- Step 11: default playback groups, old groups and view states

namespace {

QString manufacturerNameOf(const FixtureModelKey& key, const LoadFixupContext& c)
{
    QString name;
    if (c.libraries && c.libraries->manufacturerName)
        name = c.libraries->manufacturerName(key.manufacturer());
    return name.isEmpty() ? text("Unknown manufacturer") : name;
}

// Fixtures of the oldest versions carried their model themselves; equal models become one shared
// fixture model.
void embeddedFixtureModels(LoadFixupContext& c)
{
    if (!c.legacy || c.legacy->fixtureModelSpecs.empty())
        return;
    std::map<FixtureModelKey, quint32> created;
    for (const auto& [fixtureId, spec] : c.legacy->fixtureModelSpecs) {
        const Archive::ConstObjectPtr<Fixture> current = lookup<Fixture>(Fixture::ArrayId, fixtureId, c);
        if (!current)
            continue;
        const std::vector<quint32> elementIds = current->getElementIds();
        quint32 modelId;
        if (const auto known = created.find(spec.key); known != created.end()) {
            modelId = known->second;
        } else {
            auto model = std::make_unique<FixtureModel>();
            model->spec = spec;
            model->extraText = manufacturerNameOf(spec.key, c);
            for (const quint32 elementId : elementIds) {
                const auto element = c.legacy->fixtureModelElements.find(elementId);
                if (element == c.legacy->fixtureModelElements.end())
                    throw Archive::archive_exception(12, elementId, FixtureElement::ArrayId, c.databaseId);
                model->elements.push_back(element->second);
            }
            for (std::size_t i = 0; i < model->elements.size(); ++i)
                model->elements[i].index = quint16(i);
            model->rebuildPatchPointChannelCounts();
            Archive::ObjectPtr object(model.release());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(FixtureModel::ArrayId, id, object, c.databaseId);
            modelId = id;
            created.emplace(spec.key, modelId);
        }
        Archive::ObjectPtr holder;
        if (Fixture* fixture = edit<Fixture>(Fixture::ArrayId, fixtureId, c, holder))
            fixture->setFixtureModelId(modelId);
        for (std::size_t i = 0; i < elementIds.size(); ++i) {
            Archive::ObjectPtr elementHolder;
            if (FixtureElement* element = edit<FixtureElement>(FixtureElement::ArrayId, elementIds[i], c, elementHolder))
                element->setFixtureAndModelElement(fixtureId, quint16(i));
        }
    }
}

} // namespace

void defaultPlaybackGroupsAndOldObjects(LoadFixupContext& c)
{
    // Older projects had no playback groups; a project that already holds some keeps them.
    if (c.below(523) && !iterate<PlaybackGroup>(PlaybackGroupArray, c).next())
        ProjectObjects::createDefaultPlaybackGroups(c.databaseId);
    if (c.below(27)) {
        const Archive::ConstObjectPtr<> slot = Archive::getObjectInContext(Group::ArrayId, OldGroupArrayObject, c.databaseId);
        if (Archive::ConstObjectPtr<Group>(slot))
            Archive::removeObject(Group::ArrayId, slot, c.databaseId);
    }
    if (c.below(141)) {
        const Archive::ConstObjectPtr<> slot =
            Archive::getObjectInContext(ViewStateIndex::ArrayId, ViewStateIndex::IoMManager, c.databaseId);
        if (Archive::ConstObjectPtr<IoMManagerState>(slot))
            Archive::removeObject(ViewStateIndex::ArrayId, slot, c.databaseId);
    }
    if (c.below(62))
        embeddedFixtureModels(c);
}

// ---- Step 12: one function per hue-table position of old fixture models

void hueTableFunctions(LoadFixupContext& c)
{
    if (!c.below(168) || !c.legacy || c.legacy->fixtureModelElementLists.empty())
        return;

    // Ids 0-31 belong to the built-in functions and are never handed out.
    std::bitset<Function::Capacity> free;
    for (quint32 id = 32; id < Function::Capacity; ++id)
        free.set(id);
    for (auto functions = iterate<Function>(Function::ArrayId, c); functions.next();)
        if (functions.currentId() < Function::Capacity)
            free.reset(functions.currentId());

    // Position p gets one function for the whole project.
    std::vector<quint32> created;
    bool exhausted = false;

    for (const auto& [modelId, offsets] : c.legacy->fixtureModelElementLists) {
        if (!lookup<FixtureModel>(FixtureModel::ArrayId, modelId, c))
            throw Archive::archive_exception(12, modelId, FixtureModel::ArrayId, c.databaseId);
        Archive::ObjectPtr holder;
        FixtureModel* model = edit<FixtureModel>(FixtureModel::ArrayId, modelId, c, holder);
        if (!model)
            continue;
        if (offsets.size() > model->hueTables.size())
            note(c, QStringLiteral("Fixture model %1 lists %2 hue-table offsets for %3 hue tables; the extra offsets were ignored")
                        .arg(modelId)
                        .arg(offsets.size())
                        .arg(model->hueTables.size()));
        const std::size_t count = std::min(offsets.size(), model->hueTables.size());
        for (std::size_t p = 0; p < count; ++p) {
            Parameter definition;
            definition.type = Parameter::Ltp8;
            definition.offset = offsets[p];
            ParamRange range;
            range.from = 0;
            range.to = 255;
            range.flags = ParamRange::DefaultRange;
            definition.ranges.push_back(range);

            if (created.size() <= p) {
                quint32 id = 32;
                while (id < Function::Capacity && !free.test(id))
                    ++id;
                if (id >= Function::Capacity) {
                    // No id left: the remaining hue tables stay without a function.
                    if (!exhausted)
                        note(c, QStringLiteral("No free function id for hue table %1 and later; those hue tables have no function")
                                    .arg(p));
                    exhausted = true;
                    break;
                }
                free.reset(id);
                Archive::ObjectPtr function(new Function(QStringLiteral("Hue Table %1").arg(p), CreatedFunctionKind));
                Archive::ObjectId functionId = id;
                Archive::addObject(Function::ArrayId, functionId, function, c.databaseId);
                created.push_back(id);
            }
            const quint32 functionId = created[p];
            model->hueTables[p].id = functionId;
            for (FixtureModelElement& element : model->elements)
                element.parameters.emplace(functionId, definition); // an element's own definition stays
        }
    }
}

// ---- Step 13: element function definitions of fixture models

void elementFunctionDefinitions(LoadFixupContext& c)
{
    if (!c.below(539))
        return;
    std::vector<quint32> ids;
    for (auto models = iterate<FixtureModel>(FixtureModel::ArrayId, c); models.next();)
        ids.push_back(models.currentId());

    for (const quint32 id : ids) {
        const Archive::ConstObjectPtr<FixtureModel> current = lookup<FixtureModel>(FixtureModel::ArrayId, id, c);
        if (!current)
            continue;

        if (c.below(300) && !current->hueTables.empty()) {
            const auto derivedIntensity = [](const FixtureModelElement& e) {
                return !e.parameters.empty() && e.parameters.begin()->first == 0 && e.parameters.begin()->second.isVirtual;
            };
            if (std::any_of(current->elements.begin(), current->elements.end(), derivedIntensity)) {
                Archive::ObjectPtr holder;
                if (FixtureModel* model = edit<FixtureModel>(FixtureModel::ArrayId, id, c, holder))
                    for (FixtureModelElement& element : model->elements)
                        if (derivedIntensity(element))
                            for (auto& [function, definition] : element.parameters)
                                if (model->hasId(function))
                                    definition.followsVirtualIntensity = true;
            }
        }

        if (current->modelClass() == FixModelClassDali) {
            Archive::ObjectPtr holder;
            FixtureModel* model = edit<FixtureModel>(FixtureModel::ArrayId, id, c, holder);
            if (!model)
                continue;
            const FixtureModelKey key = model->key();
            const quint16 step = (key.manufacturer() == 0 && (key.model() == 164 || key.model() == 169)) ? 1 : 0;
            for (FixtureModelElement& element : model->elements) {
                element.flags |= NoDmxOutputFlag;
                for (PatchPointData& point : element.patchPoints)
                    point.count = 1;
                quint16 offset = 0;
                for (auto& [function, definition] : element.parameters) {
                    if (definition.isVirtual)
                        continue;
                    definition.offset = offset;
                    offset = quint16(offset + step);
                }
            }
        }
    }
}

// ---- Step 14: manufacturer names stored in the models

void manufacturerNames(LoadFixupContext& c)
{
    if (!c.below(587))
        return;
    for (const quint32 id : idsOf(FixtureModel::ArrayId, c)) {
        const Archive::ConstObjectPtr<FixtureModel> current = lookup<FixtureModel>(FixtureModel::ArrayId, id, c);
        const QString name = manufacturerNameOf(current->key(), c);
        if (current->extraText == name)
            continue;
        Archive::ObjectPtr holder;
        if (FixtureModel* model = edit<FixtureModel>(FixtureModel::ArrayId, id, c, holder))
            model->extraText = name;
    }
}

// ---- Step 15: sub-unit bytes of the fixtures the old streams flagged

void fixtureSubUnitBytes(LoadFixupContext& c)
{
    if (c.version > 379 || !c.legacy)
        return;
    const auto& flagged = c.legacy->daliFixtures;
    for (auto bit = flagged.find_first(); bit != flagged.npos; bit = flagged.find_next(bit)) {
        const quint32 id = quint32(bit);
        const Archive::ConstObjectPtr<Fixture> current = lookup<Fixture>(Fixture::ArrayId, id, c);
        if (!current)
            continue;
        const Archive::ConstObjectPtr<FixtureModel> model =
            lookup<FixtureModel>(FixtureModel::ArrayId, current->getFixtureModelId(), c);
        const quint8 subUnit = model ? model->daliColourType() : NotSubUnit;
        if (subUnit == current->getDaliDeviceKind())
            continue;
        Archive::ObjectPtr holder;
        if (Fixture* fixture = edit<Fixture>(Fixture::ArrayId, id, c, holder))
            fixture->setDaliDeviceKind(subUnit);
    }
}

// ---- Step 16: fixture ids of sub-units, for steps 25 and 27

void fixtureIdsInUse(LoadFixupContext& c)
{
    if (!c.below(501))
        return;
    constexpr std::size_t FixtureIdBits = 938 * 64;
    c.found.subUnitFixtures.assign(FixtureIdBits, false);
    for (auto fixtures = iterate<Fixture>(Fixture::ArrayId, c); fixtures.next();) {
        const quint32 id = fixtures.currentId();
        const quint8 subUnit = fixtures.current()->getDaliDeviceKind();
        if (subUnit == NotSubUnit || id >= FixtureIdBits)
            continue;
        c.found.subUnitFixtures[id] = true;
        if (c.below(300))
            c.found.subUnitKeysByModel[fixtures.current()->getFixtureModelId()].push_back(
                FixOrGroupKey::daliFixture(quint16(id), subUnit));
    }
}

// ---- Step 17: group rules and members

void groups(LoadFixupContext& c)
{
    if (!c.below(622))
        return;
    std::vector<quint32> ids;
    for (auto all = iterate<Group>(Group::ArrayId, c); all.next();)
        ids.push_back(all.currentId());

    for (const quint32 id : ids) {
        const Archive::ConstObjectPtr<Group> current = lookup<Group>(Group::ArrayId, id, c);
        if (!current)
            continue;

        // The upgraded key sets bit 6 of the 7-bit mode field (adding 64 would overflow it).
        FixtureModelKey upgraded;
        if (c.below(273) && current->getFixtureModelKey()
            && FixtureModelKey::upgradeLegacyKey(*current->getFixtureModelKey(), upgraded)) {
            Archive::ObjectPtr holder;
            if (Group* group = edit<Group>(Group::ArrayId, id, c, holder))
                group->setFixtureModelKey(upgraded);
        }

        if (!current->isManual())
            continue;
        const auto stale = [&c](FixOrGroupKey key) {
            if (key.kind() != FixOrGroupKey::Fixture)
                return false;
            const Archive::ConstObjectPtr<Fixture> fixture = lookup<Fixture>(Fixture::ArrayId, key.number(), c);
            return !fixture || fixture->getDaliDeviceKind() != NotSubUnit;
        };
        const Archive::ConstObjectPtr<Group> manual = lookup<Group>(Group::ArrayId, id, c);
        if (std::any_of(manual->members().begin(), manual->members().end(), stale)) {
            Archive::ObjectPtr holder;
            if (Group* group = edit<Group>(Group::ArrayId, id, c, holder))
                group->removeKeysIf(stale);
        }
    }
}

// ---- Step 24: colour fixture types that changed during beta testing

void changedColourFixtureTypes(LoadFixupContext& c)
{
    if (!c.below(36))
        return;
    bool hsb = false, white = false;
    for (auto fixtures = iterate<Fixture>(Fixture::ArrayId, c); fixtures.next();) {
        const Archive::ConstObjectPtr<FixtureModel> model =
            lookup<FixtureModel>(FixtureModel::ArrayId, fixtures.current()->getFixtureModelId(), c);
        if (!model)
            continue;
        for (const FixtureModelElement& element : model->elements) {
            const bool colour = std::any_of(element.parameters.begin(), element.parameters.end(),
                                            [](const auto& entry) { return entry.first >= 23 && entry.first <= 26; });
            if (!colour)
                continue;
            (element.hasFlag(FixtureModelElement::HsbFlag) ? hsb : white) = true;
            break;
        }
    }
    if (!hsb && !white)
        return;
    c.critical(text("Unsupported fixture types"),
               text("This project contains fixture types that have changed during beta testing and may now not work "
                    "correctly.\nPlease contact support if you need to continue using this project."));
    const auto create = [&c](quint32 id, const char* name) {
        if (Archive::getObjectInContext(Function::ArrayId, id, c.databaseId))
            return;
        Archive::ObjectPtr function(new Function(QString::fromLatin1(name), CreatedFunctionKind));
        Archive::ObjectId functionId = id;
        Archive::addObject(Function::ArrayId, functionId, function, c.databaseId);
    };
    if (hsb) {
        create(25, "Hue");
        create(26, "Saturation");
        create(27, "Brightness");
    }
    if (white) {
        create(23, "Warm White");
        create(24, "Cool White");
    }
}

// ---- Step 25: the built-in groups of old versions and the "All" model groups

void defaultGroupsAndModelGroups(LoadFixupContext& c)
{
    // The group that lists every group, and the old group 3 it may still list.
    constexpr quint32 AllGroups = 0, OldGroup = 3;
    const FixOrGroupKey oldGroupKey = FixOrGroupKey::group(OldGroup);
    const auto dropOldGroupKey = [&c, oldGroupKey] {
        const Archive::ConstObjectPtr<Group> all = lookup<Group>(Group::ArrayId, AllGroups, c);
        if (!all || !all->containsKey(oldGroupKey))
            return;
        Archive::ObjectPtr holder;
        if (Group* group = edit<Group>(Group::ArrayId, AllGroups, c, holder))
            group->removeKey(oldGroupKey);
    };
    if (c.below(38))
        dropOldGroupKey();
    if (c.below(300))
        if (const Archive::ConstObjectPtr<Group> old = lookup<Group>(Group::ArrayId, OldGroup, c))
            Archive::removeObject(Group::ArrayId, old, c.databaseId);

    if (!c.found.subUnitKeysByModel.empty()) {
        // New groups take the lowest user numbers no group holds (the built-in numbers excluded).
        std::set<qint32> taken;
        for (auto groups = iterate<Group>(Group::ArrayId, c); groups.next();)
            taken.insert(groups.current()->getUserNumber());
        qint32 nextNumber = 3;
        for (const quint32 modelId : idsOf(FixtureModel::ArrayId, c)) {
            const Archive::ConstObjectPtr<FixtureModel> model = lookup<FixtureModel>(FixtureModel::ArrayId, modelId, c);
            if (!model)
                continue;
            while (taken.count(nextNumber) || Group::isReservedNumber(quint32(nextNumber)))
                ++nextNumber;
            auto* group = new Group();
            group->setFixtureModelKey(model->key());
            group->setUserName(text("All %1").arg(model->getDisplayName(true)));
            group->setUserNumber(nextNumber);
            taken.insert(nextNumber);
            const auto keys = c.found.subUnitKeysByModel.find(modelId);
            if (keys != c.found.subUnitKeysByModel.end())
                for (const FixOrGroupKey key : keys->second)
                    group->insertKey(key);
            Archive::ObjectPtr object(group);
            Archive::ObjectId groupId = Archive::INVALID_OBJECT;
            Archive::addObject(Group::ArrayId, groupId, object, c.databaseId);
            Archive::ObjectPtr holder;
            if (Group* all = edit<Group>(Group::ArrayId, AllGroups, c, holder))
                all->insertKey(FixOrGroupKey::group(quint16(groupId)));
        }
    }

    if (c.below(307) && !lookup<Group>(Group::ArrayId, OldGroup, c))
        dropOldGroupKey();
}

} // namespace LoadFixupSteps
