#include "model/vask/Panorama.h"

#include "model/ObjectFolder.h"
#include "model/ObjectLookup.h"
#include "model/StreamSupport.h"
#include "model/vask/VaskProject.h"
#include "nimbet_core/ResourceManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <boost/multi_index/composite_key.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

MODEL_REGISTER_CLASS(Vask::Panorama)
MODEL_REGISTER_CLASS(Vask::PanoramaContentInstance)
MODEL_REGISTER_RECORD(Vask::MediaResourceKey)
MODEL_REGISTER_CLASS(Vask::MediaResource)

namespace Vask {

void Panorama::read(InStream& in)
{
    id.readInOwner(in, UserObjectId::FramedSince, UserObjectId::FlatOrder::NameFirst);
    in >> resolution >> reference >> uuid >> text >> mode >> flag >> colour >> count >> value;
    if (count == 0)
        count = 1;
}

void Panorama::write(OutStream& out) const
{
    id.writeInOwner(out);
    out << resolution << reference << uuid << text << mode << flag << colour << count << value;
}

QString panoramaDisplayName(quint32 number)
{
    const auto panorama = Model::findObjectOf<Panorama>(Array::Panorama, number);
    if (!panorama)
        return {};
    if (!panorama->id.getUserName().isEmpty())
        return panorama->id.getUserName();
    return QCoreApplication::translate("Vask", "Panorama") + QLatin1Char(' ')
           + QString::number(panorama->id.getUserNumber());
}

void PanoramaContentInstance::read(InStream& in)
{
    for (quint32& n : numbers)
        in >> n;
    uuid = QUuid();
    if (in.version() >= 152)
        in >> uuid;
    in >> contentKind >> position;
    for (quint16& e : extents)
        in >> e;
    in >> value;
    flag = false;
    if (in.version() >= 300)
        in >> flag;
}

void PanoramaContentInstance::write(OutStream& out) const
{
    for (quint32 n : numbers)
        out << n;
    out << uuid << contentKind << position;
    for (quint16 e : extents)
        out << e;
    out << value << flag;
}

void MediaResourceKey::read(InStream& in)
{
    in >> first >> second >> third;
}

void MediaResourceKey::write(OutStream& out) const
{
    out << first << second << third;
}

MediaResource::MediaResource(const MediaResourceKey& k, quint32 clip, quint32 contentNumber, qint64 d)
    : key(k)
    , clipNumber(clip)
    , duration(quint32(d / 10))
{
    const auto content = Model::findObjectOf<PanoramaContentInstance>(Array::PanoramaContent, contentNumber, 0, true);
    if (content) {
        contentKind = content->contentKind;
        if (content->contentKind == PanoramaContentInstance::DirectContentKind) {
            sourceNumber = content->numbers[3];
        } else {
            sourceNumber = content->numbers[2];
            extension = clipExtension(clipNumber);
        }
    }
    uuid = QUuid::createUuid();
}

void MediaResource::setClip(quint32 clip, qint64 d)
{
    clipNumber = clip;
    duration = quint32(d / 10);
    if (contentKind != PanoramaContentInstance::DirectContentKind)
        extension = clipExtension(clipNumber);
    uuid = QUuid::createUuid();
}

QString MediaResource::clipExtension(quint32 clipNumber)
{
    const auto clip = Model::findObjectOf<MediaClip>(Array::MediaClip, clipNumber);
    if (!clip || clip->resourceUuid().isNull())
        return {};
    const auto manager = Model::findObjectOf<ResourceManager>(Array::ResourceManager, 0);
    if (!manager)
        return {};
    const QString name = fileNameOf(manager->resources(), clip->resourceUuid());
    if (name.isEmpty())
        return {};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

void MediaResource::read(InStream& in)
{
    Model::readRecord(in, key);
    in >> clipNumber >> contentKind >> sourceNumber >> uuid >> duration >> extension;
}

void MediaResource::write(OutStream& out) const
{
    Model::writeRecord(out, key);
    out << clipNumber << contentKind << sourceNumber << uuid << duration << extension;
}

ResourceManager::ResourceManager()
    : m_resources(std::make_unique<::ResourceManager>())
{
}

ResourceManager::~ResourceManager() = default;

ResourceManager::ResourceManager(const ResourceManager& other)
    : Archive::ObjectBase(other)
    , m_resources(std::make_unique<::ResourceManager>(*other.m_resources))
{
}

QString fileNameOf(const ::ResourceManager& resources, const QUuid& key)
{
    const ResourceRecord* record = resources.record(key);
    if (record == nullptr)
        return {};
    const QString& path = record->storedPath.isEmpty() ? record->sourcePath : record->storedPath;
    return QFileInfo(path).fileName();
}

// ---- media resource index ---------------------------------------------------------------

namespace {

struct IndexEntry {
    MediaResourceKey key;
    quint32 clipNumber;
    quint32 objectNumber;
    quint64 insertion; // keeps entries of one clip in insertion order
};

struct ByKey {};
struct ByClip {};

namespace bmi = boost::multi_index;

using IndexEntries = bmi::multi_index_container<
    IndexEntry,
    bmi::indexed_by<bmi::ordered_unique<bmi::tag<ByKey>, bmi::member<IndexEntry, MediaResourceKey, &IndexEntry::key>>,
                    bmi::ordered_non_unique<
                        bmi::tag<ByClip>,
                        bmi::composite_key<IndexEntry, bmi::member<IndexEntry, quint32, &IndexEntry::clipNumber>,
                                           bmi::member<IndexEntry, quint64, &IndexEntry::insertion>>>>>;

} // namespace

struct MediaResourceIndex::Entries {
    IndexEntries entries;
    quint64 nextInsertion = 0;
};

MediaResourceIndex::MediaResourceIndex()
    : m_entries(std::make_unique<Entries>())
{
}

MediaResourceIndex::~MediaResourceIndex() = default;

MediaResourceIndex::MediaResourceIndex(const MediaResourceIndex& other)
    : m_entries(std::make_unique<Entries>(*other.m_entries))
{
}

MediaResourceIndex& MediaResourceIndex::operator=(const MediaResourceIndex& other)
{
    if (this != &other)
        *m_entries = *other.m_entries;
    return *this;
}

quint32 MediaResourceIndex::findResource(const MediaResourceKey& key) const
{
    const auto& byKey = m_entries->entries.get<ByKey>();
    const auto found = byKey.find(key);
    return found == byKey.end() ? 0xFFFFFFFFu : found->objectNumber;
}

bool MediaResourceIndex::hasClip(quint32 clipNumber) const
{
    const auto& byClip = m_entries->entries.get<ByClip>();
    return byClip.find(std::make_tuple(clipNumber)) != byClip.end();
}

void MediaResourceIndex::addResource(const MediaResource& resource)
{
    addEntry(resource.key, resource.clipNumber, resource.objectId);
}

void MediaResourceIndex::addEntry(const MediaResourceKey& key, quint32 clipNumber, quint32 objectNumber)
{
    if (m_entries->entries.insert({key, clipNumber, objectNumber, m_entries->nextInsertion}).second)
        ++m_entries->nextInsertion;
}

bool MediaResourceIndex::setClipOf(const MediaResourceKey& key, quint32 clipNumber)
{
    auto& byKey = m_entries->entries.get<ByKey>();
    const auto found = byKey.find(key);
    if (found == byKey.end())
        return false;
    const quint64 insertion = m_entries->nextInsertion++;
    byKey.modify(found, [&](IndexEntry& e) {
        e.clipNumber = clipNumber;
        e.insertion = insertion;
    });
    return true;
}

void MediaResourceIndex::removeKey(const MediaResourceKey& key)
{
    m_entries->entries.get<ByKey>().erase(key);
}

std::vector<quint32> MediaResourceIndex::resourcesOfClip(quint32 clipNumber) const
{
    std::vector<quint32> numbers;
    const auto range = m_entries->entries.get<ByClip>().equal_range(std::make_tuple(clipNumber));
    for (auto it = range.first; it != range.second; ++it)
        numbers.push_back(it->objectNumber);
    return numbers;
}

void MediaResourceIndex::removeClip(quint32 clipNumber)
{
    auto& byClip = m_entries->entries.get<ByClip>();
    const auto range = byClip.equal_range(std::make_tuple(clipNumber));
    byClip.erase(range.first, range.second);
}

std::size_t MediaResourceIndex::size() const
{
    return m_entries->entries.size();
}

} // namespace Vask
