#include "commands/FixturePasteCommands.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "fixtures/PixtureContainer.h"
#include "model/CustomProperties.h"
#include "model/Layout.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr quint32 LayoutArray = 23;
constexpr quint32 MiscArray = 0;
constexpr quint32 CustomPropertiesIndex = 10;
constexpr quint32 FixtureObjectKind = 2;

qint32 fixedPoint(double value) { return qint32(std::lround(value * 65536.0)); }

} // namespace

quint32 findProjectFixtureModel(const FixtureModelKey& key)
{
    if (!key.isSet() || !Archive::findArray(FixtureModel::ArrayId))
        return Archive::INVALID_OBJECT;
    for (Archive::ObjectIterator<FixtureModel> it(Archive::getArrayInContext(FixtureModel::ArrayId)); it.next();)
        if (it.current()->key() == key)
            return it.currentId();
    return Archive::INVALID_OBJECT;
}

// ---- PasteFixturesCommand

PasteFixturesCommand::PasteFixturesCommand(FixtureRemovedHook removed, qint32 layoutId, std::vector<MIMEFixture> records,
                                           const QPoint& offset, const QRect& rect, QUndoCommand* parent)
    : SnapshotArchiveCommand(QStringLiteral("Paste Fixture"), parent)
    , m_removed(std::move(removed))
    , m_layoutId(layoutId)
    , m_records(std::move(records))
    , m_offset(offset)
    , m_rect(rect)
{
}

bool PasteFixturesCommand::prepare()
{
    if (m_records.empty() || m_layoutId < 0 || !Archive::findArray(LayoutArray)
        || !Archive::getObject(LayoutArray, quint32(m_layoutId)))
        return false;
    m_models.assign(m_records.size(), Archive::INVALID_OBJECT);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        MIMEFixture& r = m_records[i];
        if (r.instance && !Archive::getObject(Fixture::ArrayId, r.fixtureId))
            r.instance = false;
        if (r.instance)
            continue;
        m_models[i] = findProjectFixtureModel(r.modelKey);
        if (m_models[i] == Archive::INVALID_OBJECT)
            return false; // a fixture type the project does not hold
    }
    return true;
}

void PasteFixturesCommand::edit()
{
    m_createdFixtures.clear();
    m_createdInstances.clear();
    const Archive::ConstObjectPtr<Layout> layout(Archive::getObjectInContext(LayoutArray, quint32(m_layoutId)));
    const quint32 space = layout ? layout->getSpaceNumber() : Layout::NoSpace;
    Archive::ObjectPtr properties;
    if (Archive::findArray(MiscArray) && Archive::getObjectInContext(MiscArray, CustomPropertiesIndex))
        properties = Archive::editObject(MiscArray, CustomPropertiesIndex);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const MIMEFixture& r = m_records[i];
        quint32 fixtureId = r.fixtureId;
        if (!r.instance) {
            Archive::ObjectPtr made(new Fixture());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ArrayId, id, made);
            Fixture* fixture = made.as<Fixture>();
            fixture->createElementsFromModel(m_models[i]);
            fixture->setUserName(r.name);
            fixture->setMaximumIntensity(r.maximumIntensity);
            fixture->setDimmerCurve(r.dimmerCurve);
            fixture->setPanInverted(r.panInverted);
            fixture->setTiltInverted(r.tiltInverted);
            fixture->setPanTiltSwapped(r.panTiltSwapped);
            if (r.modelType == MIMEFixture::DaliModelType) {
                DaliFixtureProperties& dali = fixture->daliProperties();
                dali.minimumLevel = r.daliSettings[0];
                dali.maximumLevel = r.daliSettings[1];
                dali.powerOnLevel = r.daliSettings[2];
                dali.busFailureLevel = r.daliSettings[3];
                dali.fadeTime = r.daliSettings[4];
                dali.fadeRate = r.daliSettings[5];
                dali.prolongTime = r.daliSettings[6];
                dali.emergencyBallast = r.daliEmergencyBallast;
            }
            const std::vector<quint32>& elements = fixture->getElementIds();
            for (std::size_t e = 0; e < elements.size() && e < r.slotNames.size(); ++e)
                if (!r.slotNames[e].empty())
                    Archive::editObject(FixtureElement::ArrayId, elements[e]).as<FixtureElement>()->setSlotNameOverrides(
                        r.slotNames[e]);
            if (properties && !r.customValues.empty())
                properties.as<CustomProperties>()->setObjectValues(FixtureObjectKind, id, r.customValues);
            UsageTracker::addFixture(*fixture);
            fixtureId = id;
            m_createdFixtures.push_back(id);
        }
        auto* placed = new FixtureInstance();
        Archive::ObjectPtr made(placed);
        placed->setFixtureId(fixtureId);
        placed->setLocation({space, r.position + QPointF(m_offset)});
        placed->setRotation(r.rotation);
        placed->setElementWidth(r.elementWidth);
        placed->setElementHeight(r.elementHeight);
        placed->setPlanShape(r.planShape);
        placed->setLocked(r.locked);
        placed->setComments(r.comments);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(FixtureInstance::ArrayId, id, made);
        UsageTracker::addFixtureInstance(*placed);
        m_createdInstances.push_back(id);
    }
}

void PasteFixturesCommand::contextCommitted()
{
    // lastRun() is the previous run's: after a redo, this run was the undo.
    if (lastRun() == RanRedo && m_removed)
        for (quint32 id : m_createdFixtures)
            m_removed(id);
}

// ---- RemoveFixturesFromLayoutCommand

RemoveFixturesFromLayoutCommand::RemoveFixturesFromLayoutCommand(FixtureRemovedHook removed,
                                                                 boost::dynamic_bitset<unsigned long> instances,
                                                                 int mode, QUndoCommand* parent)
    : SnapshotArchiveCommand(QStringLiteral("Remove Fixtures From Layout"), parent)
    , m_removed(std::move(removed))
    , m_instances(std::move(instances))
    , m_mode(mode)
{
}

bool RemoveFixturesFromLayoutCommand::prepare()
{
    for (auto i = m_instances.find_first(); i != m_instances.npos; i = m_instances.find_next(i))
        if (Archive::getObject(FixtureInstance::ArrayId, quint32(i)))
            return true;
    return false;
}

void RemoveFixturesFromLayoutCommand::edit()
{
    m_removedFixtures.clear();
    std::vector<quint32> touched;
    for (auto i = m_instances.find_first(); i != m_instances.npos; i = m_instances.find_next(i)) {
        const Archive::ConstObjectPtr<FixtureInstance> placed(Archive::getObjectInContext(FixtureInstance::ArrayId, quint32(i)));
        if (!placed)
            continue;
        touched.push_back(placed->getFixtureId());
        UsageTracker::removeFixtureInstance(*placed);
        Archive::removeObject(FixtureInstance::ArrayId, placed);
    }
    if (m_mode != 1)
        return;
    // A fixture left on no layout leaves the project.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (quint32 fixtureId : touched) {
        bool placedElsewhere = false;
        for (Archive::ObjectIterator<FixtureInstance> it(Archive::getArrayInContext(FixtureInstance::ArrayId)); it.next();)
            if (it.current()->getFixtureId() == fixtureId) {
                placedElsewhere = true;
                break;
            }
        if (placedElsewhere)
            continue;
        const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObjectInContext(Fixture::ArrayId, fixtureId));
        if (!fixture)
            continue;
        for (quint32 element : fixture->getElementIds())
            if (const Archive::ConstObjectPtr<> e = Archive::getObjectInContext(FixtureElement::ArrayId, element))
                Archive::removeObject(FixtureElement::ArrayId, e);
        UsageTracker::removeFixture(*fixture);
        Archive::removeObject(Fixture::ArrayId, fixture);
        m_removedFixtures.push_back(fixtureId);
    }
}

void RemoveFixturesFromLayoutCommand::contextCommitted()
{
    // A forward run (the first, or a redo after an undo) removed them.
    if (lastRun() != RanRedo && m_removed)
        for (quint32 id : m_removedFixtures)
            m_removed(id);
}

// ---- PastePixturesCommand

PastePixturesCommand::PastePixturesCommand(PixturesRemovedHook removed, qint32 layoutId, std::vector<MIMEPixture> records,
                                           const QPoint& offset, QUndoCommand* parent)
    : SnapshotArchiveCommand(QStringLiteral("Paste Fixture"), parent)
    , m_removed(std::move(removed))
    , m_layoutId(layoutId)
    , m_records(std::move(records))
    , m_offset(offset)
{
}

bool PastePixturesCommand::prepare()
{
    if (m_records.empty() || m_layoutId < 0 || !Archive::findArray(PixtureContainer::ArrayId))
        return false;
    const Archive::ConstObjectPtr<PixtureContainer> container(Archive::getObject(PixtureContainer::ArrayId, quint32(m_layoutId)));
    if (!container || container->getPixtureCount() + m_records.size() > container->capacity())
        return false;
    m_models.clear();
    for (const MIMEPixture& r : m_records) {
        const quint32 model = findProjectFixtureModel(r.modelKey);
        if (model == Archive::INVALID_OBJECT || model > 0xFFFE)
            return false;
        m_models.push_back(model);
    }
    return true;
}

void PastePixturesCommand::edit()
{
    m_created.clear();
    Archive::ObjectPtr object = Archive::editObject(PixtureContainer::ArrayId, quint32(m_layoutId));
    auto* container = object.as<PixtureContainer>();
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const MIMEPixture& r = m_records[i];
        Pixture p;
        p.setNumber(r.number);
        p.x = fixedPoint(r.position.x() + m_offset.x());
        p.y = fixedPoint(r.position.y() + m_offset.y());
        p.rotation = r.rotation;
        p.modelIndex = quint16(m_models[i]);
        const Archive::ConstObjectPtr<FixtureModel> model(Archive::getObjectInContext(FixtureModel::ArrayId, m_models[i]));
        const quint32 index = container->addPixture(-1, p, model.get());
        if (index == PixtureContainer::NoIndex)
            throw std::runtime_error("The controller layout has no room for the pasted fixtures");
        m_created.push_back(index);
    }
}

void PastePixturesCommand::contextCommitted()
{
    if (lastRun() == RanRedo && m_removed)
        for (quint32 index : m_created)
            m_removed(m_layoutId, qint32(index));
}

// ---- DeletePixturesCommand

DeletePixturesCommand::DeletePixturesCommand(PixturesRemovedHook removed, qint32 container,
                                             boost::dynamic_bitset<unsigned long> indices, QUndoCommand* parent)
    : SnapshotArchiveCommand(QStringLiteral("Delete Fixture"), parent)
    , m_removed(std::move(removed))
    , m_container(container)
    , m_indices(std::move(indices))
{
}

bool DeletePixturesCommand::prepare()
{
    if (m_container < 0 || !Archive::findArray(PixtureContainer::ArrayId))
        return false;
    const Archive::ConstObjectPtr<PixtureContainer> container(Archive::getObject(PixtureContainer::ArrayId, quint32(m_container)));
    if (!container)
        return false;
    for (auto i = m_indices.find_first(); i != m_indices.npos; i = m_indices.find_next(i))
        if (container->contains(quint32(i)))
            return true;
    return false;
}

void DeletePixturesCommand::edit()
{
    Archive::ObjectPtr object = Archive::editObject(PixtureContainer::ArrayId, quint32(m_container));
    auto* container = object.as<PixtureContainer>();
    for (auto i = m_indices.find_first(); i != m_indices.npos; i = m_indices.find_next(i))
        if (container->contains(quint32(i)))
            container->removePixture(quint32(i));
}

void DeletePixturesCommand::contextCommitted()
{
    if (lastRun() != RanRedo && m_removed)
        for (auto i = m_indices.find_first(); i != m_indices.npos; i = m_indices.find_next(i))
            m_removed(m_container, qint32(i));
}
