#include "appengine/clipboard/ClipboardRecords.h"

#include "archive/ArchiveAccess.h"
#include "archive/BinaryStream.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "fixtures/PixtureContainer.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "model/CustomProperties.h"
#include "model/ObjectFolder.h"
#include "model/StreamSupport.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/CustomPreset.h"
#include "programming/StaticScene.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

#include <algorithm>
#include <mutex>

namespace {

constexpr quint32 MiscArray = 0;
constexpr quint32 CustomPropertiesIndex = 10;
constexpr quint32 FixtureObjectKind = 2;
constexpr int SlotListTag = ClassCode::Vector;
constexpr int PixtureKeyTag = int(FixtureModelKey::ArchiveTypeId);
constexpr int PageSettingsTag = int(NewInterfacePageData::ArchiveTypeId);

template <class T>
Archive::ObjectBase* make()
{
    return new T();
}

void writePropertyValues(OutStream& out, const std::map<QString, QString>& values)
{
    const std::size_t count = std::min(values.size(), MaxRecordPropertyValues);
    out << quint8(count);
    std::size_t written = 0;
    for (auto it = values.begin(); written < count; ++it, ++written)
        out << it->first << it->second;
}

void readPropertyValues(InStream& in, std::map<QString, QString>& values)
{
    values.clear();
    quint8 count = 0;
    in >> count;
    for (quint8 i = 0; i < count; ++i) {
        QString name;
        QString value;
        in >> name >> value;
        in.checkRead();
        values.emplace(std::move(name), std::move(value));
    }
}

} // namespace

void registerClipboardRecordClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const ClassRegistration registrations[] = {
            {int(MIMEFixture::ArchiveTypeId), QStringLiteral("MIMEFixture"), &make<MIMEFixture>},
            {int(MIMEInterfaceControl::ArchiveTypeId), QStringLiteral("MIMEInterfaceControl"), &make<MIMEInterfaceControl>},
            {int(MIMEInterfacePage::ArchiveTypeId), QStringLiteral("MIMEInterfacePage"), &make<MIMEInterfacePage>},
            {int(MIMEPixture::ArchiveTypeId), QStringLiteral("MIMEPixture"), &make<MIMEPixture>},
        };
        for (const ClassRegistration& r : registrations)
            if (!DirectoryTransponderBase::isRegistered(r.code))
                DirectoryTransponderBase::registerClass(r);
    });
}

// ---- MIMEFixture

bool MIMEFixture::fill(quint32 instanceId)
{
    const Archive::ConstObjectPtr<FixtureInstance> placed(Archive::getObject(FixtureInstance::ArrayId, instanceId));
    if (!placed)
        return false;
    const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(Fixture::ArrayId, placed->getFixtureId()));
    if (!fixture)
        return false;
    fixtureId = placed->getFixtureId();
    const Archive::ConstObjectPtr<FixtureModel> model(
        Archive::findArray(FixtureModel::ArrayId) ? Archive::getObject(FixtureModel::ArrayId, fixture->getFixtureModelId())
                                                  : Archive::ConstObjectPtr<>());
    modelKey = model ? model->key() : FixtureModelKey();
    modelType = model ? quint32(model->modelClass()) : 0;
    userNumber = quint32(fixture->getUserNumber());
    name = fixture->getUserName();
    maximumIntensity = fixture->getMaximumIntensity();
    dimmerCurve = fixture->getDimmerCurve();
    panInverted = fixture->isPanInverted();
    tiltInverted = fixture->isTiltInverted();
    panTiltSwapped = fixture->isPanTiltSwapped();
    const DaliFixtureProperties& dali = fixture->daliProperties();
    daliSettings = {dali.minimumLevel, dali.maximumLevel, dali.powerOnLevel, dali.busFailureLevel,
                    dali.fadeTime, dali.fadeRate, dali.prolongTime};
    daliEmergencyBallast = dali.emergencyBallast;
    customValues.clear();
    if (Archive::findArray(MiscArray)) {
        const Archive::ConstObjectPtr<CustomProperties> properties(Archive::getObject(MiscArray, CustomPropertiesIndex));
        if (properties)
            customValues = properties->getObjectValues(FixtureObjectKind, fixtureId);
    }
    position = placed->getPosition();
    rotation = placed->getRotation();
    elementWidth = placed->getElementWidth();
    elementHeight = placed->getElementHeight();
    planShape = placed->getPlanShape();
    locked = placed->isLocked();
    reference = placed->getLocation().reference;
    comments = placed->getComments();
    slotNames.clear();
    for (quint32 elementId : fixture->getElementIds()) {
        const Archive::ConstObjectPtr<FixtureElement> element(Archive::getObject(FixtureElement::ArrayId, elementId));
        slotNames.push_back(element ? element->getSlotNameOverrides() : FixtureElement::SlotNames());
    }
    return true;
}

void MIMEFixture::write(OutStream& out) const
{
    out << fixtureId << modelKey.toString() << quint8(modelType) << quint16(userNumber) << name
        << maximumIntensity << quint8(dimmerCurve) << panInverted << tiltInverted << panTiltSwapped;
    if (modelType == DaliModelType) {
        for (quint8 v : daliSettings)
            out << v;
        out << daliEmergencyBallast;
    }
    writePropertyValues(out, customValues);
    out << position << rotation << elementWidth << elementHeight << planShape << locked << reference << comments;
    Model::writeCounted(out, SlotListTag, slotNames, [](OutStream& o, const FixtureElement::SlotNames& names) {
        Model::writeCounted(o, ClassCode::Map, names, [](OutStream& oo, const auto& entry) {
            Model::writePair(oo, entry.first);
            oo << entry.second;
        });
    });
}

void MIMEFixture::read(InStream& in)
{
    QString key;
    quint8 type = 0;
    quint16 number = 0;
    quint8 curve = 0;
    in >> fixtureId >> key >> type >> number >> name >> maximumIntensity >> curve >> panInverted >> tiltInverted
        >> panTiltSwapped;
    modelKey = FixtureModelKey();
    if (!modelKey.fromString(key))
        modelKey = FixtureModelKey();
    modelType = type;
    userNumber = number;
    dimmerCurve = curve;
    if (modelType == DaliModelType) {
        for (quint8& v : daliSettings)
            in >> v;
        in >> daliEmergencyBallast;
    }
    in.checkRead();
    readPropertyValues(in, customValues);
    in >> position >> rotation >> elementWidth >> elementHeight >> planShape >> locked >> reference >> comments;
    in.checkRead();
    slotNames.clear();
    Model::readCounted(in, SlotListTag, [this](InStream& i) {
        FixtureElement::SlotNames names;
        Model::readCounted(i, ClassCode::Map, [&names](InStream& ii) {
            FixtureElement::SlotKey slot;
            Model::readPair(ii, slot);
            QString text;
            ii >> text;
            names[slot] = text; // the last name of a repeated key holds
        });
        slotNames.push_back(std::move(names));
    });
}

// ---- MIMEPixture

quint32 MIMEPixture::pixtureKey(quint32 index, qint32 container)
{
    const quint32 high = index >= 0xFFFFFFu ? 0xFFFFFF00u : index << 8;
    const quint32 low = container < 0 ? 255u : quint32(std::min(container, 255));
    return high | low;
}

qint32 MIMEPixture::containerOfKey(quint32 key)
{
    const quint32 low = key & 0xFFu;
    return low == 255u ? -1 : qint32(low);
}

qint32 MIMEPixture::indexOfKey(quint32 key) { return key >= 0xFFFFFF00u ? -1 : qint32(key >> 8); }

bool MIMEPixture::fill(quint32 key)
{
    const qint32 container = containerOfKey(key);
    const qint32 index = indexOfKey(key);
    if (container < 0 || index < 0 || !Archive::findArray(PixtureContainer::ArrayId))
        return false;
    const Archive::ConstObjectPtr<PixtureContainer> pixtures(Archive::getObject(PixtureContainer::ArrayId, quint32(container)));
    if (!pixtures || !pixtures->contains(quint32(index)))
        return false;
    const Pixture& p = pixtures->getPixture(quint32(index));
    const Archive::ConstObjectPtr<FixtureModel> model(
        p.modelIndex != Pixture::NoModel && Archive::findArray(FixtureModel::ArrayId)
            ? Archive::getObject(FixtureModel::ArrayId, p.modelIndex)
            : Archive::ConstObjectPtr<>());
    modelKey = model ? model->key() : FixtureModelKey();
    number = quint16(p.number());
    position = QPointF(p.x / 65536.0, p.y / 65536.0);
    rotation = p.rotation;
    return true;
}

void MIMEPixture::write(OutStream& out) const
{
    out.openTag(PixtureKeyTag, true);
    modelKey.write(out);
    out.closeTag(PixtureKeyTag);
    out << number << position << rotation;
}

void MIMEPixture::read(InStream& in)
{
    in.openTag(PixtureKeyTag);
    if (in.version() <= 265)
        modelKey.readCombined(in);
    else
        modelKey.read(in);
    in.closeTag(PixtureKeyTag);
    in >> number >> position >> rotation;
    in.checkRead();
}

// ---- MIMEInterfaceControl

void MIMEInterfaceControl::write(OutStream& out) const
{
    Archive::ConstObjectPtr<InterfaceControl> current;
    if (controlId != 0xFFFFFFFFu && Archive::findArray(InterfaceControlArrayId))
        current = Archive::ConstObjectPtr<InterfaceControl>(Archive::getObject(InterfaceControlArrayId, controlId));
    const InterfaceControl* written = current ? current.get() : control.get();
    out << quint8(written ? quint8(written->controlType()) : controlType);
    if (written) {
        Model::writeObject(out, written);
    } else {
        out.openTag(ClassCode::Null, false);
        out.closeTag(ClassCode::Null);
    }
    out << keepKeys;
}

void MIMEInterfaceControl::read(InStream& in)
{
    in >> controlType;
    in.checkRead();
    control = std::shared_ptr<InterfaceControl>(Model::readObject<InterfaceControl>(in, "InterfaceControl"));
    in >> keepKeys;
    in.checkRead();
}

// ---- MIMEInterfacePage

bool MIMEInterfacePage::fill(quint32 pageId)
{
    if (!Archive::findArray(InterfacePageArrayId))
        return false;
    const Archive::ConstObjectPtr<InterfacePage> source(Archive::getObject(InterfacePageArrayId, pageId));
    if (!source)
        return false;
    const InterfaceModelLookup* lookup = InterfaceModelLookup::installed();
    const std::optional<InterfacePageFacts> facts = lookup ? lookup->page(pageId) : std::nullopt;
    page = facts ? NewInterfacePageData(*facts) : NewInterfacePageData();
    controls.clear();
    for (quint32 id : source->getControlIds())
        controls.emplace_back(id, false);
    return true;
}

void MIMEInterfacePage::write(OutStream& out) const
{
    out.openTag(PageSettingsTag, true);
    page.write(out);
    out.closeTag(PageSettingsTag);
    out << quint32(controls.size());
    for (const MIMEInterfaceControl& c : controls) {
        out.openTag(int(MIMEInterfaceControl::ArchiveTypeId), true);
        c.write(out);
        out.closeTag(int(MIMEInterfaceControl::ArchiveTypeId));
    }
    out << keepKeys;
}

void MIMEInterfacePage::read(InStream& in)
{
    in.openTag(PageSettingsTag);
    page.read(in);
    in.closeTag(PageSettingsTag);
    quint32 count = 0;
    in >> count;
    in.checkRead();
    controls.clear();
    for (quint32 i = 0; i < count; ++i) {
        MIMEInterfaceControl c;
        in.openTag(int(MIMEInterfaceControl::ArchiveTypeId));
        c.read(in);
        in.closeTag(int(MIMEInterfaceControl::ArchiveTypeId));
        controls.push_back(std::move(c));
    }
    in >> keepKeys;
    in.checkRead();
}

// ---- UniverseRecord

qint64 bytesLeft(const QDataStream& in)
{
    const QIODevice* device = in.device();
    if (!device || device->isSequential())
        return -1;
    return device->bytesAvailable();
}

bool UniverseRecord::fill(quint32 universeId)
{
    if (!Archive::findArray(Universe::ArrayId))
        return false;
    const Archive::ConstObjectPtr<Universe> universe(Archive::getObject(Universe::ArrayId, universeId));
    if (!universe)
        return false;
    entries.clear();
    const PatchRecordContainer& patch = PatchCache::instance().entries();
    for (auto [it, end] = patch.findUniverse(qint32(universeId)); it != end; ++it) {
        Entry e;
        e.objectKey = it->objectId;
        e.element = it->elementId;
        e.patchPoint = quint8(it->patchPoint);
        e.startAddress = it->startAddress;
        e.channelCount = it->channelCount;
        e.elementOffset = it->elementOffset;
        entries.push_back(e);
    }
    controllerId = entries.empty() ? -1 : universe->getControllerId();
    if (universe->getKey().type == Patch::ProtocolSacn)
        priorities = universe->getChannelPriorities();
    else
        priorities.fill(255);
    fromQmz = false;
    if (universe->getControllerId() >= 0 && Archive::findArray(Controller::ArrayId)) {
        const Archive::ConstObjectPtr<Controller> controller(
            Archive::getObject(Controller::ArrayId, quint32(universe->getControllerId())));
        fromQmz = controller && Patch::isQmz(controller->getType());
    }
    return true;
}

void UniverseRecord::write(QDataStream& out) const
{
    out << controllerId;
    // The count field holds 16 bits: a universe never holds more entries than channels.
    const std::size_t count = std::min<std::size_t>(entries.size(), 0xFFFF);
    out << qint16(quint16(count));
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& e = entries[i];
        out << e.objectKey << e.element << e.patchPoint << e.startAddress << e.channelCount << e.elementOffset;
    }
    out.writeRawData(reinterpret_cast<const char*>(priorities.data()), ChannelCount);
    out << quint8(fromQmz ? 1 : 0);
}

bool UniverseRecord::read(QDataStream& in)
{
    quint16 count = 0;
    in >> controllerId >> count;
    if (in.status() != QDataStream::Ok)
        return false;
    const qint64 left = bytesLeft(in);
    if (left >= 0 && qint64(count) * EntrySize + ChannelCount + 1 > left) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    entries.clear();
    entries.reserve(count);
    for (quint16 i = 0; i < count; ++i) {
        Entry e;
        in >> e.objectKey >> e.element >> e.patchPoint >> e.startAddress >> e.channelCount >> e.elementOffset;
        if (in.status() != QDataStream::Ok)
            return false;
        entries.push_back(e);
    }
    if (in.readRawData(reinterpret_cast<char*>(priorities.data()), ChannelCount) != ChannelCount) {
        in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    quint8 flag = 0;
    in >> flag;
    fromQmz = flag != 0;
    return in.status() == QDataStream::Ok;
}

// ---- TimelineElementList

void TimelineElementList::add(Element element)
{
    const auto key = [](const Element& e) {
        return std::make_pair(e.rowOffsets.empty() ? 0 : e.rowOffsets.front(), e.startTime);
    };
    const auto at = std::lower_bound(elements.begin(), elements.end(), element,
                                     [&](const Element& a, const Element& b) { return key(a) < key(b); });
    elements.insert(at, std::move(element));
}

void TimelineElementList::write(QDataStream& out) const
{
    out << baseRow << sourceTimeline;
    const std::size_t count = std::min<std::size_t>(elements.size(), 0xFFFF);
    out << qint16(quint16(count));
    for (std::size_t i = 0; i < count; ++i) {
        const Element& e = elements[i];
        out << e.index;
        const std::size_t rows = std::min<std::size_t>(e.rowOffsets.size(), 0xFFFF);
        out << qint16(quint16(rows));
        for (std::size_t r = 0; r < rows; ++r)
            out << e.rowOffsets[r];
        out << e.content << e.startTime << e.endTime << e.fadeIn << e.fadeOut << e.label;
    }
}

bool TimelineElementList::read(QDataStream& in)
{
    quint16 count = 0;
    in >> baseRow >> sourceTimeline >> count;
    elements.clear();
    for (quint16 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Element e;
        quint16 rows = 0;
        in >> e.index >> rows;
        const qint64 left = bytesLeft(in);
        if (left >= 0 && qint64(rows) * 4 > left) {
            in.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        e.rowOffsets.resize(rows);
        for (qint32& offset : e.rowOffsets)
            in >> offset;
        in >> e.content >> e.startTime >> e.endTime >> e.fadeIn >> e.fadeOut >> e.label;
        if (in.status() != QDataStream::Ok)
            return false;
        elements.push_back(std::move(e));
    }
    return in.status() == QDataStream::Ok;
}

// ---- drag records

namespace {

constexpr int LookTag = 173;
constexpr quint32 SceneObjectKind = 6;

bool readText(QDataStream& in, QString& text)
{
    in >> text;
    return in.status() == QDataStream::Ok;
}

} // namespace

bool CustomPresetDragRecord::fill(quint32 databaseId, quint32 arrayId, quint32 index)
{
    if (arrayId != ArrayId || !Archive::findArray(ArrayId, int(databaseId)))
        return false;
    const Archive::ConstObjectPtr<CustomPreset> preset(Archive::getObject(ArrayId, index, int(databaseId)));
    if (!preset)
        return false;
    name = preset->getUserName();
    script = preset->source;
    objectIndex = qint32(index);
    return true;
}

void CustomPresetDragRecord::write(QDataStream& out) const { out << name << script << objectIndex; }

bool CustomPresetDragRecord::read(QDataStream& in)
{
    in >> name >> script >> objectIndex;
    return in.status() == QDataStream::Ok;
}

bool MediaClipDragRecord::fill(quint32 databaseId, quint32 arrayId, quint32 index)
{
    if (arrayId != ArrayId || !Archive::findArray(ArrayId, int(databaseId)))
        return false;
    const Archive::ConstObjectPtr<MediaClip> clip(Archive::getObject(ArrayId, index, int(databaseId)));
    if (!clip)
        return false;
    name = clip->getUserName();
    const Archive::ConstObjectPtr<BrevixProjectResourceManager> resources = projectResourceManager(int(databaseId));
    resourcePath = resources ? resources->resourcePath(clip->resourceUuid()) : QString();
    objectIndex = qint32(index);
    return true;
}

void MediaClipDragRecord::write(QDataStream& out) const { out << name << resourcePath << objectIndex; }

bool MediaClipDragRecord::read(QDataStream& in)
{
    in >> name >> resourcePath >> objectIndex;
    return in.status() == QDataStream::Ok;
}

bool StaticSceneDragRecord::fill(quint32 databaseId, quint32 arrayId, quint32 index)
{
    if (arrayId != ArrayId || !Archive::findArray(ArrayId, int(databaseId)))
        return false;
    const Archive::ConstObjectPtr<StaticScene> scene(Archive::getObject(ArrayId, index, int(databaseId)));
    if (!scene)
        return false;
    name = scene->userObjectId.getUserName();
    look.clear();
    QBuffer buffer(&look);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out;
    out.setDevice(&buffer);
    out.openTag(LookTag, true);
    scene->look.write(out);
    out.closeTag(LookTag);
    customValues.clear();
    if (Archive::findArray(MiscArray, int(databaseId)))
        if (const Archive::ConstObjectPtr<CustomProperties> properties{
                Archive::getObject(MiscArray, CustomPropertiesIndex, int(databaseId))})
            customValues = properties->getObjectValues(SceneObjectKind, index);
    objectIndex = qint32(index);
    return true;
}

void StaticSceneDragRecord::write(QDataStream& out) const
{
    out << name << look << qint16(0) << qint16(0);
    const std::size_t count = std::min(customValues.size(), MaxRecordPropertyValues);
    out << qint8(quint8(count));
    std::size_t written = 0;
    for (auto it = customValues.begin(); written < count; ++it, ++written)
        out << it->first << it->second;
    out << objectIndex;
}

bool StaticSceneDragRecord::read(QDataStream& in)
{
    qint16 reserved = 0;
    qint8 count = 0;
    in >> name >> look >> reserved >> reserved >> count;
    customValues.clear();
    for (int i = 0; i < int(quint8(count)) && in.status() == QDataStream::Ok; ++i) {
        QString key;
        QString value;
        if (!readText(in, key) || !readText(in, value))
            return false;
        customValues.emplace(std::move(key), std::move(value));
    }
    in >> objectIndex;
    return in.status() == QDataStream::Ok;
}

bool StaticSceneDragRecord::readLook(Look& out) const
{
    QByteArray bytes = look;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    try {
        in.openTag(LookTag);
        Look read;
        read.read(in);
        in.closeTag(LookTag);
        out = std::move(read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
