#include "io/UserApi.h"

#include "io/LogMessage.h"
#include "io/TextGenerator.h"
#include "playback/PlaybackEngine.h"
#include "programming/Curves.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "util/EngineDisplayNames.h"
#include "util/TriggerTypeNames.h"
#include "util/names/TargetTexts.h"
#include "model/ProjectSettings.h"
#include "model/fixtures/PatchRecords.h"

#include "archive/ArchiveAccess.h"

#include <fmt/format.h>

#include <climits>

namespace UserApi {

namespace {

// Every name and text goes into a line as an argument of a fixed format, so it is printed as it
// stands: a '%' in a name is neither doubled nor read as a conversion.
constexpr int Category = 6;

QByteArray webSuffix(const QByteArray& name)
{
    if (name.isEmpty())
        return QByteArrayLiteral(": ");
    return QByteArrayLiteral(" (") + name + QByteArrayLiteral("): ");
}

QByteArray sceneName(qint32 scene)
{
    return sceneDisplayName(scene, false).toUtf8();
}

QByteArray timelineName(qint32 timeline)
{
    return timelineDisplayName(timeline, false).toUtf8();
}

// Logs "<prefix><what> <name> in default time" or "... in 1.50s".
void logWithFade(int category, const QByteArray& prefix, const char* what, const QByteArray& name, qint32 fade)
{
    if (fade == INT_MAX)
        logMessage(category, 2, "%s%s %s in default time", prefix.constData(), what, name.constData());
    else
        logMessage(category, 2, "%s%s %s in %.2fs", prefix.constData(), what, name.constData(), fade / 100.0);
}

} // namespace

QByteArray callerPrefix(const Caller& caller)
{
    switch (caller.index()) {
    case 0:
        return QByteArrayLiteral("Script API: ");
    case 1:
        return QByteArrayLiteral("Web API") + webSuffix(std::get<WebApiCaller>(caller).name);
    case 2:
        return QByteArrayLiteral("ACTION Remote Site: ");
    case 3:
        return QByteArrayLiteral("Touch: ");
    case 4:
        return QByteArrayLiteral("Ethernet API: ");
    case 5:
        return QByteArrayLiteral("Mobile: ");
    }
    throw std::bad_variant_access();
}

QByteArray markedCallerPrefix(const Caller& caller)
{
    switch (caller.index()) {
    case 0:
        return QByteArrayLiteral("Script API*: ");
    case 1:
        return QByteArrayLiteral("Web API*") + webSuffix(std::get<WebApiCaller>(caller).name);
    case 2:
    case 3:
    case 4:
    case 5:
        return QByteArray();
    }
    throw std::bad_variant_access();
}

QByteArray formatFadeDelay(qint32 fade, qint32 delay)
{
    std::string text;
    if (fade == INT_MAX)
        text = " in default time";
    else if (fade != 0)
        text = fmt::format(" in {:.2f}s", fade / 100.0);
    if (delay != 0)
        text += fmt::format(" after {:.2f}s delay", delay / 100.0);
    return QByteArray::fromStdString(text);
}

void startScene(qint32 scene, qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::startScene(scene, time);
    logMessage(Category, 2, "%sStart scene %s", prefix.constData(), sceneName(scene).constData());
}

void releaseScene(qint32 scene, qint32 fade, qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::releaseScene(scene, fade, time);
    logWithFade(Category, prefix, "Release scene", sceneName(scene), fade);
}

void toggleScene(qint32 scene, qint32 fade, qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::toggleScene(scene, time, fade);
    logWithFade(Category, prefix, "Toggle scene", sceneName(scene), fade);
}

void startTimeline(qint32 timeline, qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::startTimeline(timeline, time);
    logMessage(Category, 2, "%sStart timeline %s", prefix.constData(), timelineName(timeline).constData());
}

void releaseTimeline(qint32 timeline, qint32 fade, qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::releaseTimeline(timeline, fade, time);
    logWithFade(4, prefix, "Release timeline", timelineName(timeline), fade);
}

void toggleTimeline(qint32 timeline, qint32 fade, qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::toggleTimeline(timeline, fade, time);
    logWithFade(Category, prefix, "Toggle timeline", timelineName(timeline), fade);
}

void pauseTimeline(qint32 timeline, qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::pauseTimeline(timeline, time);
    logMessage(Category, 2, "%sPause timeline %s", prefix.constData(), timelineName(timeline).constData());
}

void resumeTimeline(qint32 timeline, qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::resumeTimeline(timeline, time);
    logMessage(Category, 2, "%sResume timeline %s", prefix.constData(), timelineName(timeline).constData());
}

void setTimelineRate(qint32 timeline, quint32 rate, qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::setTimelineRate(timeline, time, qint32(rate));
    logMessage(Category, 4, "%sSet timeline %s rate to %d%%", prefix.constData(), timelineName(timeline).constData(),
               int((quint64(rate) * 100) >> 16));
}

void setTimelinePositionFraction(qint32 timeline, quint32 fraction, qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::setTimelinePositionFraction(timeline, time, qint32(fraction));
    logMessage(Category, 4, "%sSet timeline %s position to %d%%", prefix.constData(),
               timelineName(timeline).constData(), int((quint64(fraction) * 100) >> 16));
}

void setTimelinePosition(qint32 timeline, quint32 position, qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::setTimelinePosition(timeline, time, qint32(position));
    logMessage(Category, 4, "%sSet timeline %s position to %llu milliseconds", prefix.constData(),
               timelineName(timeline).constData(), (unsigned long long)(quint64(position) * 10));
}

void pauseAll(qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::pauseAllTimelines(time);
    logMessage(Category, 2, "%sPause all running timelines", prefix.constData());
}

void resumeAll(qint64 time, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::resumeAllTimelines(time);
    logMessage(Category, 2, "%sResume all paused timelines", prefix.constData());
}

void releaseAll(qint64 time, qint32 fade, bool timelines, bool scenes, qint32 group, bool notInGroup,
                const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    if (group == -1)
        PlaybackAPI::releaseAll(time, fade, timelines, scenes);
    else
        PlaybackAPI::releaseAllInGroup(time, fade, group, notInGroup, timelines, scenes);
    const char* what = timelines && scenes ? "" : timelines ? " timelines" : " scenes";
    const char* relation = group == -1 ? "" : notInGroup ? " not in group " : " in group ";
    // The group name goes in as an argument, so a '%' in it is printed as it stands.
    const QByteArray name = group == -1 ? QByteArray() : playbackGroupDisplayName(group, false).toUtf8();
    if (fade == INT_MAX)
        logMessage(Category, 2, "%sRelease all%s%s%s in default time", prefix.constData(), what, relation,
                   name.constData());
    else
        logMessage(Category, 2, "%sRelease all%s%s%s in %.2fs", prefix.constData(), what, relation, name.constData(),
                   fade / 100.0);
}

std::optional<GroupSelection> parseGroupName(const char* name, const Caller& caller)
{
    GroupSelection selection;
    if (!name || !*name)
        return selection;
    QByteArray text(name);
    if (text.startsWith('!')) {
        selection.notInGroup = true;
        text.remove(0, 1);
    }
    const qint32 number = text.isEmpty() ? -1 : PlaybackAPI::playbackGroupByName(text.constData());
    const qint32 id = number == -1 ? -1 : PlaybackAPI::playbackGroupIndex(number);
    if (id == -1) {
        const QByteArray prefix = callerPrefix(caller);
        logMessage(Category, 2, "%sInvalid group name specified [%s]", prefix.constData(), text.constData());
        return std::nullopt;
    }
    selection.group = id;
    return selection;
}

void setTimelineTimeSource(qint32 timeline, qint32 source, const Caller& caller)
{
    if (source < 0 || source > 99)
        return;
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::setTimelineSource(timeline, source);
    logMessage(Category, 2, "%sSet timeline %s to %s source", prefix.constData(), timelineName(timeline).constData(),
               source == 0 ? "default" : "realtime");
}

void setTimelineTimecodeSource(qint32 timeline, qint32 source, qint32 offset, const Caller& caller)
{
    if (source < 100 || source > 111)
        return;
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::setTimelineTimecodeSource(timeline, source, offset);
    logMessage(Category, 2, "%sSet timeline %s to timecode source %d", prefix.constData(),
               timelineName(timeline).constData(), source - 99);
}

void setTimelineAudioSource(qint32 timeline, qint32 source, quint16 band, quint16 channel, quint8 flag,
                            const Caller& caller)
{
    if (source < 200 || source > 203)
        return;
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::setTimelineAudioSource(timeline, source, band, channel, flag != 0);
    logMessage(Category, 2, "%sSet timeline %s to audio source %d", prefix.constData(),
               timelineName(timeline).constData(), source - 199);
}

bool setTimecodeBusEnabled(qint32 bus, std::optional<bool> enable, const Caller& caller)
{
    const bool on = enable.value_or(true);
    const QByteArray prefix = callerPrefix(caller);
    if ((bus >= 100 && bus <= 111) || (bus >= 200 && bus <= 203)) {
        PlaybackEngine::get().timeSources().setSourceEnabled(bus, on);
        logMessage(Category, 2, "%s%s timecode bus %d", prefix.constData(), on ? "Enable" : "Disable", bus);
        return true;
    }
    logMessage(Category, 2, "%sUnable to %s timecode bus - invalid bus %d", prefix.constData(),
               on ? "enable" : "disable", bus);
    return false;
}

void setGroupFaderLevel(GroupFaderKey key, qint64 time, quint32 level, qint32 fade, qint32 delay, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::setGroupFader(key, time, qint32(level), fade, delay);
    const quint8 kind = quint8(key.value & 0xFF);
    const char* word = kind == 1 ? "group" : kind == 2 ? "content target" : kind == 3 ? "space" : "unknown";
    const QByteArray name = groupFaderKeyDisplayName(key).toUtf8();
    logMessage(Category, 4, "%sSet %s %s to %d%%%s", prefix.constData(), word, name.constData(),
               int((quint64(level) * 100 + 32768) >> 16), formatFadeDelay(fade, delay).constData());
}

// ---- Overrides

qint32 decodeLevel(qint32 encoded)
{
    if (encoded < 0)
        return OverrideData::Unchanged;
    if (encoded & OverrideRequest::ReleaseFlag)
        return OverrideData::Snapshot;
    if (encoded & OverrideRequest::SixteenBitFlag)
        return qint32((qint64(encoded & 0xFFFF) * 65536 + 32767) / 65535);
    return qint32((qint64(encoded & 0xFF) * 65536 + 127) / 255);
}

QByteArray describeOverrideTarget(OverrideKind kind, quint32 number)
{
    const char* word = kind == OverrideKind::Space ? "space" : kind == OverrideKind::Group ? "group" : "fixture";
    std::string text = fmt::format("{}", word);
    text += number == 0 ? std::string("s") : fmt::format(" {}", number);
    return QByteArray::fromStdString(text);
}

QByteArray describeOverride(OverrideKind kind, quint32 number, const OverrideData& record)
{
    struct Component {
        const char* word;
        qint32 value;
    };
    const Component components[] = {{"Intensity", record.intensity},
                                    {"Red", record.red},
                                    {"Green", record.green},
                                    {"Blue", record.blue},
                                    {"Temperature", record.temperature}};
    std::string names;
    std::string values;
    int count = 0;
    for (const Component& c : components) {
        if (c.value == OverrideData::Unchanged)
            continue;
        if (count == 1)
            names.resize(1); // two or more components read as their initials
        names += count == 0 ? std::string(c.word) : std::string(1, c.word[0]);
        if (count)
            values += ", ";
        values += c.value == OverrideData::Snapshot ? std::string("x")
                                                   : fmt::format("{}", ((qint64(c.value) * 255 + 32768) >> 16) & 255);
        ++count;
    }
    if (count == 0)
        names = values = "-";
    std::string line = fmt::format("Set {} override on {} to {}", names,
                                   describeOverrideTarget(kind, number).toStdString(), values);
    if (record.fade == INT_MAX)
        line += " in default time";
    else
        line += fmt::format(" in {:.2f}s", record.fade / 100.0);
    return QByteArray::fromStdString(line);
}

namespace {

// The id of the first crossfade path (in id order) whose name matches, ignoring case; -1, the
// parameter's own path, when no name is given or none matches.
qint32 findCrossfadePath(const char* pathName)
{
    if (!pathName || !*pathName)
        return -1;
    const QString wanted = QString::fromUtf8(pathName);
    const quint32 capacity = Archive::objectCapacity(CurveArrays::CrossfadePaths);
    for (quint32 id = 0; id < capacity; ++id) {
        const Archive::ConstObjectPtr<CrossfadePath> path(Archive::getObject(CurveArrays::CrossfadePaths, id));
        if (path && path->name.compare(wanted, Qt::CaseInsensitive) == 0)
            return qint32(id);
    }
    return -1;
}

OverrideData makeRecord(const OverrideRequest& data, qint32 fade, const char* pathName)
{
    OverrideData record;
    record.intensity = decodeLevel(data.intensity);
    record.red = decodeLevel(data.red);
    record.green = decodeLevel(data.green);
    record.blue = decodeLevel(data.blue);
    record.temperature = decodeLevel(data.temperature);
    record.fade = fade;
    record.path = findCrossfadePath(pathName);
    return record;
}

OverrideResult reportOverride(int result, OverrideKind kind, quint32 number, const OverrideData& record,
                              const QByteArray& prefix)
{
    if (result == NoFixturesLocallyPatched) {
        logMessage(Category, 4, "%sNo fixtures locally patched while setting override for %s", prefix.constData(),
                   describeOverrideTarget(kind, number).constData());
    } else if (result == Applied) {
        logMessage(Category, 4, "%s%s", prefix.constData(), describeOverride(kind, number, record).constData());
    }
    return OverrideResult(result);
}

} // namespace

OverrideResult setOverride(quint32 target, OverrideKind kind, quint32 number, const OverrideRequest& data,
                           qint32 fade, const char* pathName, const Caller& caller)
{
    const OverrideData record = makeRecord(data, fade, pathName);
    const QByteArray prefix = callerPrefix(caller);
    const int result = kind == OverrideKind::Fixture ? PlaybackAPI::setFixtureOverride(qint32(target), record)
                                                     : PlaybackAPI::setGroupOverride(qint32(target), record);
    return reportOverride(result, kind, number, record, prefix);
}

OverrideResult setOverride(boost::dynamic_bitset<> fixtures, OverrideKind kind, quint32 number,
                           const OverrideRequest& data, qint32 fade, const char* pathName, const Caller& caller)
{
    const OverrideData record = makeRecord(data, fade, pathName);
    const QByteArray prefix = callerPrefix(caller);
    if (kind != OverrideKind::Fixture)
        return UnsupportedTargetKind;
    const int result = PlaybackAPI::setFixturesOverride(std::move(fixtures), record);
    return reportOverride(result, OverrideKind::Fixture, number, record, prefix);
}

void clearAllOverrides(qint32 fade, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    PlaybackAPI::clearAllOverrides(fade);
    if (fade == INT_MAX)
        logMessage(Category, 2, "%sClear all overrides in default time", prefix.constData());
    else
        logMessage(Category, 2, "%sClear all overrides in %.2fs", prefix.constData(), fade / 100.0);
}

void clearOverride(qint32 target, OverrideKind kind, quint32 number, qint32 fade, const Caller& caller)
{
    if (target == -1) {
        clearAllOverrides(fade, caller);
        return;
    }
    const QByteArray prefix = callerPrefix(caller);
    const int result = kind == OverrideKind::Fixture ? PlaybackAPI::clearFixtureOverride(target, fade)
                                                     : PlaybackAPI::clearGroupOverride(target, fade);
    if (result != 0)
        return;
    const QByteArray what = describeOverrideTarget(kind, number);
    if (fade == INT_MAX)
        logMessage(Category, 2, "%sClear %s override in default time", prefix.constData(), what.constData());
    else
        logMessage(Category, 2, "%sClear %s override in time %.2fs", prefix.constData(), what.constData(),
                   fade / 100.0);
}

// ---- Text slots

std::optional<QString> getTextSlot(const QString& name, QString& error)
{
    std::optional<QString> value = TextGenerator::instance().getSlotValue(name);
    if (!value)
        error = QStringLiteral("Invalid text slot");
    return value;
}

bool setTextSlot(const QString& name, const QString& value, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    if (TextGenerator::isLiveName(name)) {
        logMessage(Category, 2, "%sUnable to set read-only text slot", prefix.constData());
        return false;
    }
    TextGenerator& generator = TextGenerator::instance();
    if (generator.hasSlot(name) && generator.setSlotValue(name, value)) {
        logMessage(Category, 3, "%sSet text slot %s to '%s'", prefix.constData(), name.toUtf8().constData(),
                   value.toUtf8().constData());
        return true;
    }
    logMessage(Category, 2, "%sUnable to set invalid text slot %s", prefix.constData(), name.toUtf8().constData());
    return false;
}

// ---- Outputs, timeline flags and group fader names

QString outputProtocolName(quint16 protocol)
{
    switch (protocol) {
    case Patch::ProtocolDmx: return QStringLiteral("DMX");
    case Patch::ProtocolTrellnet: return QStringLiteral("Trellnet");
    case Patch::ProtocolArtNet: return QStringLiteral("Art-Net");
    case Patch::ProtocolKinet: return QStringLiteral("KiNET");
    case Patch::ProtocolSacn: return QStringLiteral("sACN");
    case Patch::ProtocolDvi: return QStringLiteral("DVI");
    case Patch::ProtocolZekDmx: return QStringLiteral("ZEK DMX");
    case Patch::ProtocolFovDmx: return QStringLiteral("FOV DMX");
    case Patch::ProtocolFovSdi: return QStringLiteral("FOV SDI");
    case Patch::ProtocolDali: return QStringLiteral("DALI");
    case Patch::ProtocolNlight: return QStringLiteral("nLight");
    default: return QStringLiteral("Unknown");
    }
}

void setOutputEnabled(quint16 protocol, bool disable, const Caller& caller)
{
    const QByteArray prefix = callerPrefix(caller);
    logMessage(Category, 2, "%s%s %s", prefix.constData(), disable ? "Disable" : "Enable",
               outputProtocolName(protocol).toUtf8().constData());
}

void jumpToTimelineFlag(qint32 timeline, const QString& flag, qint64 time, const Caller& caller)
{
    const Archive::ConstObjectPtr<Timeline> t(Archive::getObject(Timeline::ArrayId, Archive::ObjectId(timeline)));
    if (timeline < 0 || !t)
        return;
    qint32 earliest = INT_MAX;
    for (const auto& [id, name] : t->getFlagNames())
        if (name == flag)
            earliest = std::min(earliest, t->getFlagTime(id));
    const QByteArray prefix = callerPrefix(caller);
    if (earliest == INT_MAX || earliest < 0) {
        logMessage(Category, 4, "%sFailed to find flag \"%s\" in timeline %s", prefix.constData(),
                   flag.toUtf8().constData(), timelineName(timeline).constData());
        return;
    }
    setTimelinePosition(timeline, quint32(earliest / 10), time, caller);
}

QString groupFaderKeyDisplayName(GroupFaderKey key)
{
    return groupFaderKeyText(key.value, false);
}

} // namespace UserApi
