#pragma once
// A text dump of the committed usage records, for comparing two activations of one project.

#include "appengine/usage_tracker/UsageTracker.h"

#include <QtCore/QTextStream>

namespace UsageTest {

namespace DumpDetail {

inline QString bits(const Usage::Bits& b)
{
    QString s = QString::number(b.size()) + QLatin1Char(':');
    for (auto i = b.find_first(); i != b.npos; i = b.find_next(i))
        s += QString::number(i) + QLatin1Char(',');
    return s;
}

// The numbers a pool has taken, its hint and capacity.
inline QString pool(const FreeUserNumbers& p)
{
    QString s = QStringLiteral("pool[%1/%2 h%3:").arg(p.usedCount()).arg(p.capacity()).arg(p.hint());
    Usage::Bits taken = p.bits();
    taken.flip();
    for (auto i = taken.find_first(); i != taken.npos; i = taken.find_next(i))
        s += QString::number(i) + QLatin1Char(',');
    return s + QLatin1Char(']');
}

inline QString pools(const Usage::PoolMap& m)
{
    QString s;
    for (const auto& [scope, p] : m)
        s += QString::number(scope) + QLatin1Char('=') + pool(p);
    return s;
}

template <class Map>
QString idMap(const Map& m)
{
    QString s;
    for (const auto& [k, v] : m)
        s += QStringLiteral("%1>%2;").arg(k).arg(v);
    return s;
}

template <class Map>
QString setMap(const Map& m)
{
    QString s;
    for (const auto& [k, v] : m) {
        s += QString::number(k) + QLatin1Char('{');
        for (const auto id : v)
            s += QString::number(id) + QLatin1Char(',');
        s += QLatin1Char('}');
    }
    return s;
}

inline QString users(const Usage::UserMap& m)
{
    QString s;
    for (const auto& [key, ids] : m.entries()) {
        s += QStringLiteral("(%1,%2){").arg(key.first).arg(key.second);
        for (const quint32 id : ids)
            s += QString::number(id) + QLatin1Char(',');
        s += QLatin1Char('}');
    }
    return s;
}

inline QString index(const Usage::NumberIndex& i)
{
    return idMap(i.byObject());
}

inline QString key(const Patch::UniverseKey& k)
{
    return QStringLiteral("%1/%2/%3").arg(k.type).arg(k.number).arg(k.port);
}

} // namespace DumpDetail

inline QString dumpRecords()
{
    using namespace DumpDetail;
    QString out;
    QTextStream s(&out);
    const auto line = [&s](const char* name, const QString& text) { s << name << ": " << text << '\n'; };
    if (auto r = UsageTracker::committedRecord<GuiFeatureUsage>())
        line("features", idMap(r->useCounts) + QLatin1Char('|') + idMap(r->hintCounts));
    if (auto r = UsageTracker::committedRecord<ControllerUsage>())
        line("controllers", pool(r->numbers) + pools(r->busNumbers) + index(r->numberIndex));
    if (auto r = UsageTracker::committedRecord<DaliInterfaceUsage>())
        line("dali", QString::number(r->nextNumber.value()) + users(r->users));
    if (auto r = UsageTracker::committedRecord<FixtureUsage>())
        line("fixtures", pool(r->numbers) + index(r->numberIndex));
    if (auto r = UsageTracker::committedRecord<FixtureInstanceUsage>())
        line("instances", setMap(r->fixtureInstances));
    if (auto r = UsageTracker::committedRecord<FixtureModelUsage>())
        line("models", users(r->users) + QString::number(r->entries.size()));
    if (auto r = UsageTracker::committedRecord<FunctionUsage>())
        line("functions", bits(r->freeIds));
    if (auto r = UsageTracker::committedRecord<GroupUsage>()) {
        QString groups;
        for (const auto& [k, v] : r->modelGroups)
            groups += QStringLiteral("%1>%2/%3;").arg(k).arg(v.first).arg(v.second);
        line("groups", pool(r->numbers) + groups + QStringLiteral("%1,%2").arg(r->otherClassCount).arg(r->daliClassCount)
                           + users(r->users));
    }
    if (auto r = UsageTracker::committedRecord<InterfaceControlUsage>())
        line("interfaces", QStringLiteral("%1,%2").arg(r->nextInterfaceSerial.value()).arg(r->nextFontSerial.value())
                               + pools(r->pageNumbers) + pools(r->pageSwitcherNumbers) + idMap(r->fontOwners));
    if (auto r = UsageTracker::committedRecord<IoMInstanceUsage>())
        line("iom instances", pools(r->numbers) + users(r->users));
    if (auto r = UsageTracker::committedRecord<KinetPowerSupplyUsage>()) {
        QString ports;
        for (const auto& [k, id] : r->portUniverses)
            ports += key(k) + QLatin1Char('>') + QString::number(id) + QLatin1Char(';');
        line("kinet", pool(r->numbers) + idMap(r->byNumber) + idMap(r->byAddress) + ports);
    }
    if (auto r = UsageTracker::committedRecord<LayoutUsage>())
        line("layouts", QString::number(r->nextNumber.value()));
    if (auto r = UsageTracker::committedRecord<MediaClipUsage>())
        line("clips", QString::number(r->nextNumber.value()));
    if (auto r = UsageTracker::committedRecord<ObjectFolderUsage>())
        line("folders", idMap(r->customPresetFolders) + QLatin1Char('|') + idMap(r->dmxRecordingFolders) + QLatin1Char('|')
                            + idMap(r->mediaClipFolders) + QLatin1Char('|') + idMap(r->staticSceneFolders));
    if (auto r = UsageTracker::committedRecord<PixelMatrixUsage>())
        line("matrices", QString::number(r->nextNumber.value()));
    if (auto r = UsageTracker::committedRecord<RemoteDeviceUsage>()) {
        QString devices;
        for (const auto& [k, id] : r->byTypeNumber)
            devices += QStringLiteral("%1.%2>%3;").arg(k.first).arg(k.second).arg(id);
        for (const auto& [k, v] : r->serials)
            devices += k.text() + QLatin1Char('>') + QString::number(v.first) + QLatin1Char(';');
        for (const auto& [k, ids] : r->references)
            devices += QStringLiteral("ref%1.%2.%3:%4;").arg(std::get<0>(k)).arg(std::get<1>(k)).arg(std::get<2>(k)).arg(ids.size());
        line("remote devices", setMap(r->controllerDevices) + devices + setMap(r->configurationDevices));
    }
    if (auto r = UsageTracker::committedRecord<StaticSceneUsage>())
        line("static scenes", pool(r->numbers) + users(r->users));
    if (auto r = UsageTracker::committedRecord<TimelineUsage>())
        line("timelines", pool(r->numbers) + users(r->users) + idMap(r->timelineScenes));
    if (auto r = UsageTracker::committedRecord<TriggerUsage>())
        line("triggers", pool(r->numbers) + users(r->users) + setMap(r->triggerControllers) + setMap(r->actionControllers)
                             + setMap(r->conditionControllers));
    if (auto r = UsageTracker::committedRecord<TriggerScriptUsage>())
        line("scripts", QString::number(r->nextNumber.value()) + users(r->users));
    if (auto r = UsageTracker::committedRecord<UniverseUsage>()) {
        QString keys;
        for (const auto& [k, id] : r->byControllerKey)
            keys += QString::number(k.first) + QLatin1Char('/') + key(k.second) + QLatin1Char('>') + QString::number(id) + QLatin1Char(';');
        for (const auto& [c, types] : r->numbersInUse)
            for (const auto& [t, b] : types)
                keys += QStringLiteral("n%1.%2=").arg(c).arg(t) + bits(b);
        line("universes", setMap(r->controllerUniverses) + keys + idMap(r->zekDmxUniverses) + idMap(r->daliUniverses)
                              + setMap(r->fovDmxUniverses) + setMap(r->fovSdiUniverses) + idMap(r->dviUniverses));
    }
    if (auto r = UsageTracker::committedRecord<AdjustmentUsage>())
        line("adjustments", pools(r->numbers) + setMap(r->controllerAdjustments));
    if (auto r = UsageTracker::committedRecord<CompositionUsage>())
        line("compositions", pools(r->numbers) + setMap(r->controllerCompositions));
    if (auto r = UsageTracker::committedRecord<SpaceUsage>())
        line("spaces", pool(r->numbers) + idMap(r->rootLayouts));
    if (auto r = UsageTracker::committedRecord<TagUsage>()) {
        QString tags = pool(r->tagSetNumbers) + pools(r->tagNumbers) + idMap(r->tagSetTypeCounts) + idMap(r->tagSets);
        for (const qint32 d : r->weekdays)
            tags += QString::number(d) + QLatin1Char(',');
        for (const auto& [t, arrays] : r->taggedObjects)
            for (const auto& [a, b] : arrays)
                tags += QStringLiteral("t%1.%2=").arg(t).arg(a) + bits(b);
        line("tags", tags);
    }
    if (auto r = UsageTracker::committedRecord<SceneUsage>()) {
        QString events;
        for (const auto& [id, b] : r->sceneEvents)
            events += QString::number(id) + QLatin1Char('=') + bits(b);
        line("scenes", pool(r->numbers) + index(r->numberIndex) + events);
    }
    if (auto r = UsageTracker::committedRecord<StationUsage>())
        line("stations", pool(r->numbers) + index(r->numberIndex));
    if (auto r = UsageTracker::committedRecord<PlaybackGroupUsage>())
        line("playback groups", pool(r->numbers) + users(r->users));
    if (auto r = UsageTracker::committedRecord<DmxRecordingUsage>()) {
        QString recordings;
        for (const auto& [uuid, id] : r->recordingsByUuid)
            recordings += uuid.toString() + QLatin1Char('>') + QString::number(id);
        line("recordings", recordings);
    }
    if (auto r = UsageTracker::committedRecord<FixtureSamplerUsage>()) {
        QString samplers;
        for (const auto& [id, user] : r->samplerUsers)
            samplers += QStringLiteral("%1>%2.%3;").arg(id).arg(user.arrayId).arg(user.objectId);
        line("samplers", samplers);
    }
    if (auto r = UsageTracker::committedRecord<ThirdPartyDeviceUsage>()) {
        QString devices;
        for (const auto& [k, id] : r->byTypeNumber)
            devices += QStringLiteral("%1.%2>%3;").arg(k.first).arg(k.second).arg(id);
        line("third party", setMap(r->controllerDevices) + devices);
    }
    return out;
}

} // namespace UsageTest
