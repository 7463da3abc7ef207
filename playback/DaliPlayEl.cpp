#include "playback/DaliPlayEl.h"

#include "playback/PlaybackEngine.h"

#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

qint64 steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The DALI read of a kind: the value or its default, optionally inverted; 255 becomes 254.
quint8 daliRead(const DaliEl& map, quint8 kind, bool invert = false)
{
    return map.outputValue(kind, invert);
}

} // namespace

// ---- DaliPlayEl

void DaliPlayEl::initialise(quint8 kind, PlayParamBase& param, quint8 level, quint8 fadeCode, qint32 start)
{
    targetLevel = level;
    const qint32 fade = fadeCode == 255 ? 0 : qint32(daliFadeTimeSeconds(fadeCode) * 100);
    PlayEl::setTiming(kind, param, start, fade, 0, 1);
}

bool DaliPlayEl::refreshNormal(PlayParamBase& base)
{
    auto& p = static_cast<PlayParam&>(base);
    if (p.winnerPlayback) {
        clearUsed();
        return m_fadeTime != 0;
    }
    if (!hasFlag(Mature)) {
        fromLevel = quint8(p.fxBase);
        setFlag(Mature);
    }
    markUsed();
    qint32 c;
    if (m_fadeTime <= 0) {
        m_fadeTime = 0;
        c = targetLevel;
    } else {
        const qint64 t = now();
        const qint64 s = m_startTime;
        if (t < s) {
            c = fromLevel;
        } else if (t - s < m_fadeTime) {
            const qint64 delta = qint64(targetLevel) - fromLevel;
            c = qint32(std::max<qint64>(0, fromLevel + ((delta * ((t - s) << 16) / m_fadeTime + 0x8000) >> 16)));
        } else {
            m_fadeTime = 0;
            c = targetLevel;
        }
    }
    p.workLevel = quint16(c);
    p.workBase = quint16(c);
    p.winnerPlayback = &playback();
    p.winnerPlayEl = this;
    return m_fadeTime != 0;
}

// ---- DaliPlayParam

void DaliPlayParam::addPlayEl(std::unique_ptr<PlayEl>& element, bool)
{
    PlayParam::addPlayEl(element, false);
}

void DaliPlayParam::removePlayback(const PlaybackBase& playback)
{
    PlayParam::removePlayback(playback);
    if (m_playEls.empty())
        level = fxBase = defaultLevel();
}

void DaliPlayParam::refresh(PlayFixElement& owner)
{
    runElements();
    level = workLevel;
    fxBase = workBase;
    topPlayback = winnerPlayback;
    if (kind == FunctionKind::Intensity)
        output = quint16(std::clamp(owner.applyMasters(level), 0, 255));
    else
        output = level;
    lastOutput = output;
    notifyIfChanged();
}

// ---- DaliPlayFixElement

DaliPlayFixElement::DaliPlayFixElement(PlaybackEngine& engine, Archive::ConstObjectPtr<FixtureElement> element)
    : PlayFixElement(std::move(element)), m_engine(&engine), m_clock(&steadyNow)
{
    setCurves(engine.curves());
}

void DaliPlayFixElement::initialiseDali(qint32 fixtureElementId, std::shared_ptr<const FixtureModel> model,
                                        quint16 elementNumber, const FixtureSettings& settings)
{
    initialise(fixtureElementId, std::move(model), elementNumber, settings);
    buildTargets();
}

void DaliPlayFixElement::initialiseDaliFromProject()
{
    initialise();
    buildTargets();
}

void DaliPlayFixElement::buildTargets()
{
    m_targets = DaliElementTargets();
    const FixtureModelElement* element = modelElement();
    m_targets.flags = element ? element->flags : 0;
    m_targets.fixtureId = settings().fixtureId;
    if (!model())
        return;
    const auto points = model()->getPatchPointChannelCounts();
    if (points.size() < 2) {
        if (!points.empty())
            m_targets.patchPoints[quint64(points.front().id)] = {model()->daliColourType(), 255};
        return;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!element)
            break;
        for (const auto& [kind, function] : element->parameters) {
            if (!function.isVirtual && function.offset == i) {
                m_targets.patchPoints[quint64(points[i].id)] = {0, quint8(kind)};
                break;
            }
        }
    }
}

std::unique_ptr<PlayParam> DaliPlayFixElement::createParam(quint32 kind, const Parameter& function, const FixtureSettings& fixture)
{
    if (kind == FunctionKind::Amber || kind == FunctionKind::White)
        return nullptr;
    if (kind >= 1 && kind <= 3 && hasColourFlag(VirtualColour))
        return nullptr;
    return std::make_unique<DaliPlayParam>(kind, *this, &function, fixture.dimmerCurve, false);
}

void DaliPlayFixElement::addTarget(qint32 line, quint8 shortAddress, quint64 patchPoint)
{
    auto it = m_targets.patchPoints.find(patchPoint);
    if (it == m_targets.patchPoints.end())
        return;
    m_targets.entries.push_back({line, shortAddress, patchPoint, it->second.deviceType, it->second.channelKind});
}

void DaliPlayFixElement::removeTarget(qint32 line, quint8 shortAddress, quint64 patchPoint)
{
    std::erase_if(m_targets.entries, [&](const DaliElementTargets::Entry& e) {
        return e.line == line && e.shortAddress == shortAddress && e.patchPoint == patchPoint;
    });
}

std::vector<DaliActionData> DaliPlayFixElement::buildCommands(const DaliEl& action, quint8 fadeCode) const
{
    std::vector<DaliActionData> commands;
    DaliEl map = action;
    if ((m_targets.flags & WarmCool) && map.hasValue(4)) {
        const qint64 a = map.value(4);
        const qint64 b = map.value(0);
        const qint64 c = 2 * ((a * 65536 + 128) / 255);
        map.setValue(23, quint8(std::min<qint64>(255, (((a >= 128 ? 0x20000 - c : 0x10000) * b) + 0x8000) >> 16)));
        map.setValue(24, quint8(std::min<qint64>(255, ((b * (a >= 128 ? 0x10000 : c)) + 0x8000) >> 16)));
    }
    const bool levelOnly = map.isLevelOnly();
    for (const DaliElementTargets::Entry& entry : m_targets.entries) {
        DaliActionData cmd;
        cmd.clear();
        cmd.interface = qint16(entry.line);
        cmd.address = quint8(entry.shortAddress | 0x40);
        cmd.fade = fadeCode;
        const quint8 level = map.hasValue(0) ? daliRead(map, 0) : 255;
        if (levelOnly) {
            cmd.kind = Dali::DirectLevel;
            cmd.setLevel(daliRead(map, 0));
        } else if (entry.deviceType == 0) {
            // A single-address element (channel kind 255) is driven by its level.
            const quint8 k = entry.channelKind == 255 ? 0 : entry.channelKind;
            qint32 v = daliRead(map, k, k >= 1 && k <= 3);
            if (k != 0)
                v = qint32(map.value(0)) * v / 255;
            cmd.kind = Dali::DirectLevel;
            cmd.setLevel(quint8(v));
        } else if (entry.deviceType == 1) {
            const double r = (255 - map.value(1)) / 255.0;
            const double g = (255 - map.value(2)) / 255.0;
            const double b = (255 - map.value(3)) / 255.0;
            const double X = 0.4124 * r + 0.3576 * g + 0.1805 * b;
            const double Y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            const double Z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
            const double S = X + Y + Z;
            const quint16 x = S != 0 ? quint16(qint64(X * 65535 / S)) : 0;
            const quint16 y = S != 0 ? quint16(qint64(Y * 65535 / S)) : 0;
            cmd.kind = Dali::SetXyColour;
            cmd.setXyColour(x, y, level, quint8(255 - map.value(1)), quint8(255 - map.value(2)), quint8(255 - map.value(3)));
        } else if (entry.deviceType == 2) {
            const quint8 own = action.hasValue(0) ? daliRead(action, 0) : 255;
            const qint64 lo = settings().fixtureId >= 0 ? settings().minColourTemperature : 2500;
            const qint64 hi = settings().fixtureId >= 0 ? settings().maxColourTemperature : 7000;
            const qint64 t = lo + qint64(daliRead(map, 4)) * (hi - lo) / 254;
            cmd.kind = Dali::SetColourTemperature;
            cmd.setColourTemperature(own, quint32(t), 1);
        } else if (entry.deviceType == 3) {
            const quint8 r = daliRead(map, 1, true);
            const quint8 g = daliRead(map, 2, true);
            const quint8 b = daliRead(map, 3, true);
            cmd.kind = Dali::SetRgbwaColour;
            if (action.hasValue(6) || action.hasValue(5)) {
                cmd.setRgbwaColour(r, g, b, daliRead(action, 6), daliRead(action, 5), level);
            } else {
                const quint8 a = std::min(r, g);
                quint8 w = std::min({r, g, b});
                quint8 rr = r, gg = g, bb = b;
                if ((m_targets.flags & HasWhite) && !(m_targets.flags & WhiteAdditive)) {
                    rr = quint8(r - w);
                    gg = quint8(g - w);
                    bb = quint8(b - w);
                }
                cmd.setRgbwaColour(rr, gg, bb, w, a, level);
            }
        } else {
            continue;
        }
        commands.push_back(cmd);
    }
    return commands;
}

quint8 DaliPlayFixElement::masterLevel(quint8 level) const
{
    return quint8(std::clamp(applyMasters(level), 0, 255));
}

void DaliPlayFixElement::send(DaliActionData& command, qint64 now)
{
    if (command.kind == Dali::DirectLevel || command.kind == Dali::SetXyColour
        || command.kind == Dali::SetColourTemperature || command.kind == Dali::SetRgbwaColour) {
        const quint8 l = command.level();
        lastLevel = l;
        const quint8 sent = masterLevel(l);
        lastSent = sent;
        command.setLevel(sent);
        const qint64 d = command.fade == 255 ? 0 : qint64(daliFadeTimeSeconds(command.fade) * 1000);
        fadeUntil = now + d * 1'000'000;
    }
    m_engine->sendDali(command);
    lastSendTime = now;
}

void DaliPlayFixElement::applyAction(const DaliEl& action, DaliFadeOverride fade)
{
    const quint8 code = fade.set ? fade.code : action.fadeCode;
    const qint64 now = m_clock();
    for (DaliActionData& command : buildCommands(action, code))
        send(command, now);
}

void DaliPlayFixElement::refresh()
{
    PlayFixElement::refresh();
    const qint64 now = m_clock();
    if (now < lastSendTime + ResendInterval)
        return;
    PlayParam* intensity = intensityParam();
    if (intensity && intensity->topPlayback) {
        const quint8 m = masterLevel(lastLevel);
        if (m != lastSent) {
            const quint8 code = fadeUntil > now ? daliFadeTimeCode(int((fadeUntil - now) / 10'000'000)) : 0;
            DaliEl map;
            map.setValue(0, m);
            for (DaliActionData& command : buildCommands(map, code))
                m_engine->sendDali(command);
            lastSent = m;
        }
    }
    lastSendTime = now;
}
