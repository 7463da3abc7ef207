#include "playback/PlayFixElement.h"

#include "playback/EngineCurves.h"
#include "playback/ProjectObject.h"

#include "archive/ArchiveAccess.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/HueComponents.h"
#include "nimbet_core/HsvColour.h"
#include "nimbet_core/Logging.h"

#include <algorithm>

namespace {

bool isWheel(quint32 kind)
{
    return kind == FunctionKind::Colour || kind == FunctionKind::Colour2 || kind == FunctionKind::Gobo
           || kind == FunctionKind::Gobo2;
}

} // namespace

PlayFixElement::PlayFixElement(Archive::ConstObjectPtr<FixtureElement> element)
    : m_fixtureElement(std::move(element))
{
    if (const FixtureElement* e = m_fixtureElement.get())
        m_fixtureElementId = qint32(Archive::objectIdOf(*e));
}

PlayFixElement::~PlayFixElement() = default;

bool PlayFixElement::readProject(const FixtureElement& element, std::shared_ptr<const FixtureModel>& model,
                                 FixtureSettings& settings) const
{
    Archive::ConstObjectPtr<Fixture> fixture = projectObject<Fixture>(Fixture::ArrayId, element.getFixtureId());
    if (!fixture.get())
        return false;
    const Fixture& f = *fixture.get();
    settings.maxIntensity = qint32(f.getMaximumIntensity());
    settings.invertPan = f.isPanInverted();
    settings.invertTilt = f.isTiltInverted();
    settings.swapPanTilt = f.isPanTiltSwapped();
    settings.dimmerCurve = f.getDimmerCurve();
    settings.minColourTemperature = f.getDaliMinColourTemperature();
    settings.maxColourTemperature = f.getDaliMaxColourTemperature();
    settings.fixtureId = qint32(element.getFixtureId());
    Archive::ConstObjectPtr<FixtureModel> m = projectObject<FixtureModel>(FixtureModel::ArrayId, f.getFixtureModelId());
    if (!m.get())
        return false;
    model = std::static_pointer_cast<const FixtureModel>(m.owner());
    return true;
}

void PlayFixElement::initialise()
{
    std::shared_ptr<const FixtureModel> model;
    FixtureSettings settings;
    quint16 number = 0;
    if (const FixtureElement* e = m_fixtureElement.get()) {
        number = e->getModelElementNumber();
        readProject(*e, model, settings);
    }
    initialise(m_fixtureElementId, std::move(model), number, settings);
}

void PlayFixElement::initialise(qint32 fixtureElementId, std::shared_ptr<const FixtureModel> model,
                                quint16 elementNumber, const FixtureSettings& settings)
{
    m_fixtureElementId = fixtureElementId;
    m_elementNumber = elementNumber;
    m_model = std::move(model);
    m_settings = settings;
    maxIntensity = settings.maxIntensity;
    const FixtureModelElement* element = modelElement();
    m_colourFlags = element ? element->flags : 0;
    m_intensityParam = nullptr;
    m_colourParams = {};
    m_params.clear();
    m_paramList.clear();
    buildParams(element);
    linkPanTilt();
    if (hasColourFlag(Hsb) && !(param(FunctionKind::Hue) && param(FunctionKind::Saturation) && param(FunctionKind::Brightness)))
        m_colourFlags &= quint16(~Hsb);
}

void PlayFixElement::buildParams(const FixtureModelElement* element)
{
    m_extraColourFunctions.clear();
    if (m_model) {
        for (const HueTable& t : m_model->hueTables)
            if (std::find(m_extraColourFunctions.begin(), m_extraColourFunctions.end(), t.id) == m_extraColourFunctions.end())
                m_extraColourFunctions.push_back(t.id);
        std::sort(m_extraColourFunctions.begin(), m_extraColourFunctions.end());
    }
    if (!m_extraColourFunctions.empty())
        m_colourFlags |= ExtraColours;
    if (!element)
        return;
    for (const auto& [kind, function] : element->parameters)
        addParam(kind, function, m_settings);
}

const FixtureModelElement* PlayFixElement::modelElement() const
{
    return m_model ? m_model->element(m_elementNumber) : nullptr;
}

void PlayFixElement::linkPanTilt()
{
    PlayParam* pan = param(FunctionKind::Pan);
    PlayParam* tilt = param(FunctionKind::Tilt);
    if (pan && tilt && m_settings.swapPanTilt) {
        pan->setOutputParam(tilt);
        tilt->setOutputParam(pan);
    } else {
        if (pan)
            pan->setOutputParam(pan);
        if (tilt)
            tilt->setOutputParam(tilt);
    }
}

std::unique_ptr<PlayParam> PlayFixElement::createParam(quint32 kind, const Parameter& function, const FixtureSettings& fixture)
{
    const quint16 curve = fixture.dimmerCurve;
    if (m_model && m_model->hasId(kind))
        return std::make_unique<HueTablePlayParam>(kind, *this, &function, curve);
    if (kind == FunctionKind::Intensity)
        return std::make_unique<IntensityPlayParam>(*this, &function, curve);
    if (kind == FunctionKind::Amber || kind == FunctionKind::White || (kind >= FunctionKind::WarmWhite && kind <= FunctionKind::Brightness))
        return std::make_unique<OtherColourPlayParam>(kind, *this, &function, curve);
    if (kind == FunctionKind::Pan)
        return std::make_unique<PlayParam>(kind, *this, &function, curve, fixture.invertPan);
    if (kind == FunctionKind::Tilt)
        return std::make_unique<PlayParam>(kind, *this, &function, curve, fixture.invertTilt);
    return std::make_unique<PlayParam>(kind, *this, &function, curve, false);
}

void PlayFixElement::addParam(quint32 kind, const Parameter& function, const FixtureSettings& fixture)
{
    // An existing kind stays (its elements with it); nothing new is built for it, so no new
    // parameter reports itself to the plan.
    if (m_params.count(kind))
        return;
    std::unique_ptr<PlayParam> p = createParam(kind, function, fixture);
    if (!p)
        return;
    PlayParam* raw = p.get();
    m_params.emplace(kind, std::move(p));
    m_paramList.clear();
    for (auto& [k, q] : m_params)
        m_paramList.push_back(q.get());
    if (kind == FunctionKind::Intensity)
        m_intensityParam = raw;
    else if (kind >= 1 && kind <= 3)
        m_colourParams[kind - 1] = raw;
}

void PlayFixElement::forgetParam(quint32 kind)
{
    auto it = m_params.find(kind);
    if (it == m_params.end())
        return;
    if (m_intensityParam == it->second.get())
        m_intensityParam = nullptr;
    for (auto& c : m_colourParams)
        if (c == it->second.get())
            c = nullptr;
    for (auto& [k, q] : m_params)
        if (q->outputParam == it->second.get())
            q->setOutputParam(q.get());
    m_params.erase(it);
    m_paramList.clear();
    for (auto& [k, q] : m_params)
        m_paramList.push_back(q.get());
}

PlayParam* PlayFixElement::param(quint32 kind) const
{
    auto it = m_params.find(kind);
    return it == m_params.end() ? nullptr : it->second.get();
}

void PlayFixElement::update(Archive::ConstObjectPtr<FixtureElement> element)
{
    std::shared_ptr<const FixtureModel> model;
    FixtureSettings settings;
    quint16 number = m_elementNumber;
    bool slotNamesDiffer = false;
    if (const FixtureElement* e = element.get()) {
        number = e->getModelElementNumber();
        readProject(*e, model, settings);
        const FixtureElement* old = m_fixtureElement.get();
        slotNamesDiffer = !old || old->getSlotNameOverrides() != e->getSlotNameOverrides();
        if (slotNamesDiffer && old) {
            for (quint32 kind : {FunctionKind::Gobo, FunctionKind::Gobo2, FunctionKind::Colour, FunctionKind::Colour2}) {
                if (PlayParam* p = param(kind); p && old->getSlotNameOverrides(kind) != e->getSlotNameOverrides(kind))
                    p->requestNotify();
            }
        }
    }
    update(std::move(model), number, settings);
    m_fixtureElement = std::move(element);
}

void PlayFixElement::update(std::shared_ptr<const FixtureModel> model, quint16 elementNumber, const FixtureSettings& settings)
{
    m_model = std::move(model);
    m_elementNumber = elementNumber;
    m_settings = settings;
    const FixtureModelElement* element = modelElement();
    m_colourFlags = element ? element->flags : 0;
    std::vector<quint32> drop;
    for (auto& [kind, p] : m_params) {
        const Parameter* fn = element ? element->parameter(kind) : nullptr;
        if (!fn)
            drop.push_back(kind);
        else
            p->setFunction(fn);
    }
    for (quint32 kind : drop)
        forgetParam(kind);
    m_extraColourFunctions.clear();
    buildParams(element); // adds the kinds that are new; existing kinds stay
    maxIntensity = settings.maxIntensity;
    if (PlayParam* pan = param(FunctionKind::Pan))
        pan->setInvert(settings.invertPan);
    if (PlayParam* tilt = param(FunctionKind::Tilt))
        tilt->setInvert(settings.invertTilt);
    linkPanTilt();
    if (hasColourFlag(Hsb) && !(param(FunctionKind::Hue) && param(FunctionKind::Saturation) && param(FunctionKind::Brightness)))
        m_colourFlags &= quint16(~Hsb);
}

void PlayFixElement::setDimmerCurve(quint16 curve)
{
    m_settings.dimmerCurve = curve;
    for (auto& [kind, p] : m_params)
        p->setDimmerCurve(curve);
}

void PlayFixElement::releasePlayback(const PlaybackBase& playback, qint32 start, qint32 fade)
{
    for (PlayParam* p : m_paramList)
        p->releasePlayback(playback, start, fade);
}

void PlayFixElement::reorderPlayback(const PlaybackBase& playback)
{
    for (PlayParam* p : m_paramList)
        p->reorderPlayback(playback);
}

void PlayFixElement::removePlayback(const PlaybackBase& playback)
{
    for (PlayParam* p : m_paramList)
        p->removePlayback(playback);
}

void PlayFixElement::addMaster(IntensityMaster* master)
{
    if (!master || std::find(m_masters.begin(), m_masters.end(), master) != m_masters.end())
        return;
    m_masters.push_back(master);
    ++master->userCount;
}

void PlayFixElement::removeMaster(IntensityMaster* master)
{
    auto it = std::find(m_masters.begin(), m_masters.end(), master);
    if (it == m_masters.end())
        return;
    --master->userCount;
    m_masters.erase(it);
}

void PlayFixElement::clearMasters()
{
    for (IntensityMaster* m : m_masters)
        --m->userCount;
    m_masters.clear();
}

qint32 PlayFixElement::applyVirtualIntensity(qint32 value, bool is16Bit) const
{
    if (hasColourFlag(Hsb))
        return value;
    const qint64 c = intensityScale;
    qint64 r = (c * value + 0x8000) >> 16;
    if (hasColourFlag(InvertIntensity))
        r += ((0x10000 - c) * (is16Bit ? 65535 : 255) + 0x8000) >> 16;
    return qint32(r);
}

qint32 PlayFixElement::applyMasters(qint32 fraction) const
{
    qint64 m = 0x10000;
    for (const IntensityMaster* master : m_masters)
        m = (m * master->level + 0x8000) >> 16;
    const qint64 r = (((m * maxIntensity) << 16) + 0x80000000LL) >> 32;
    return qint32((r * fraction + 0x8000) >> 16);
}

bool PlayFixElement::modelHasHueFunction(quint32 kind) const
{
    return m_model && m_model->hasId(kind);
}

quint16 PlayFixElement::hueTableValue(quint32 kind)
{
    if (!m_hueCacheValid) {
        m_hueCache.clear();
        if (m_model) {
            qint32 c[3] = {0, 0, 0};
            for (int i = 0; i < 3; ++i)
                if (m_colourParams[std::size_t(i)])
                    c[i] = m_colourParams[std::size_t(i)]->fraction();
            for (const auto& [k, v] : hueTableLevels(quint32(0x10000 - c[0]), quint32(0x10000 - c[1]),
                                                     quint32(0x10000 - c[2]), m_model->hueTables))
                m_hueCache.emplace_back(k, v);
        }
        m_hueCacheValid = true;
    }
    for (const auto& [k, v] : m_hueCache)
        if (k == kind)
            return v & 0xFF;
    return 0;
}

bool PlayFixElement::drivenByRecording(const PlayParam* p) const
{
    return p && p->winnerElement() && p->winnerElement()->elementClass() == PlayElClass::DmxRecord;
}

void PlayFixElement::refresh()
{
    refreshParams();
    for (PlayParam* p : m_paramList)
        p->publish();
}

void PlayFixElement::refreshParams()
{
    intensityReleasing = false;
    m_hueCacheValid = false;
    for (PlayParam* p : m_paramList)
        p->refresh(*this);
    if (hasColourFlag(HueParams))
        return;
    PlayParam* white = param(FunctionKind::White);
    if (hasColourFlag(VirtualColour)) {
        if (!m_paramList.empty() && m_paramList.front() == m_intensityParam && m_intensityParam)
            m_intensityParam->doVirtualRGB(*this);
        if (hasColourFlag(HasWhite) && white && !drivenByRecording(white) && m_intensityParam)
            white->setFraction(m_intensityParam->fraction());
    } else if (hasColourFlag(HasWhite) && white && !drivenByRecording(white)) {
        deriveWhite();
    }
    if (hasColourFlag(HasAmber)) {
        PlayParam* amber = param(FunctionKind::Amber);
        if (amber && !drivenByRecording(amber))
            deriveAmber();
    }
    if (hasColourFlag(Hsb))
        deriveHsb();
    else if (hasColourFlag(WarmCool))
        deriveWhiteMix();
}

void PlayFixElement::deriveWhite()
{
    PlayParam* white = param(FunctionKind::White);
    qint32 c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = m_colourParams[std::size_t(i)] ? m_colourParams[std::size_t(i)]->fraction() : 0;
    const qint32 w = std::min({0x10000 - c[0], 0x10000 - c[1], 0x10000 - c[2]});
    if (w <= 0) {
        white->output = 0;
        return;
    }
    white->setFraction(w);
    if (ParamTrace::enabled)
        _gDebugTrace(0, "PlayParam::refresh - White %x\n", unsigned(white->output));
    if (!hasColourFlag(WhiteAdditive)) {
        for (int i = 0; i < 3; ++i)
            if (PlayParam* p = m_colourParams[std::size_t(i)])
                p->setFraction(c[i] + w);
    }
}

void PlayFixElement::deriveAmber()
{
    PlayParam* amber = param(FunctionKind::Amber);
    const PlayParam* cyan = m_colourParams[0];
    const PlayParam* magenta = m_colourParams[1];
    qint32 v = std::min(cyan ? qint32(cyan->value()) : 0, magenta ? qint32(magenta->value()) : 0);
    if (!amber->is16Bit())
        v = std::min(v, 255);
    amber->output = quint16(v);
    if (ParamTrace::enabled)
        _gDebugTrace(0, "PlayParam::refresh - Amber %x\n", unsigned(v));
}

void PlayFixElement::deriveHsb()
{
    PlayParam* hue = param(FunctionKind::Hue);
    if (!hue || drivenByRecording(hue))
        return;
    qint32 c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = m_colourParams[std::size_t(i)] ? m_colourParams[std::size_t(i)]->fraction() : 0;
    std::uint32_t h = 0, s = 0, v = 0;
    rgbToHsv(std::uint32_t(0x10000 - c[0]), std::uint32_t(0x10000 - c[1]), std::uint32_t(0x10000 - c[2]), h, s, v);
    if (m_intensityParam && m_intensityParam->isVirtual())
        v = std::uint32_t((qint64(v) * intensityScale + 0x8000) >> 16);
    if (h == 0x10000)
        h = 0;
    hue->setFraction(qint32(h));
    if (PlayParam* p = param(FunctionKind::Saturation))
        p->setFraction(qint32(s));
    if (PlayParam* p = param(FunctionKind::Brightness))
        p->setFraction(qint32(v));
}

void PlayFixElement::deriveWhiteMix()
{
    PlayParam* temperature = param(FunctionKind::ColourTemperature);
    PlayParam* white = param(FunctionKind::White);
    PlayParam* warmWhite = param(FunctionKind::WarmWhite);
    PlayParam* coolWhite = param(FunctionKind::CoolWhite);
    const qint64 t = temperature ? temperature->fraction() : 0;
    const bool hasWhite = hasColourFlag(HasWhite) && white;
    PlayParam* warm;
    PlayParam* cool;
    PlayParam* middle = nullptr;
    qint64 scale;
    if (hasWhite) {
        const ParamRange* r = white->firstRange();
        const qint64 high = r ? r->to : 0;
        scale = high > 0 ? (qint64(white->value()) << 16) / high : 0;
        warm = warmWhite ? warmWhite : white;
        cool = coolWhite ? coolWhite : white;
        if (warmWhite && coolWhite)
            middle = white;
    } else {
        if (!warmWhite || !coolWhite)
            return;
        warm = warmWhite;
        cool = coolWhite;
        if (m_intensityParam && m_intensityParam->isVirtual())
            scale = (qint64(m_intensityParam->value()) << 16) / m_intensityParam->full();
        else
            scale = 0x10000;
    }
    if (drivenByRecording(warm))
        return;
    qint64 warmFactor, coolFactor;
    if (middle && !hasColourFlag(WhiteSubtractive)) {
        warmFactor = t < 0x8000 ? 0x10000 - 2 * t : 0;
        coolFactor = t > 0x8000 ? 2 * t - 0x10000 : 0;
    } else if (!middle && hasColourFlag(WhiteAdditive)) {
        warmFactor = 0x10000 - t;
        coolFactor = t;
    } else {
        warmFactor = t <= 0x8000 ? 0x10000 : 0x20000 - 2 * t;
        coolFactor = t < 0x8000 ? 2 * t : 0x10000;
    }
    qint32 warmLevel = fractionToLevel(warm->firstRange(), qint32((warmFactor * scale + 0x8000) >> 16));
    qint32 coolLevel = fractionToLevel(cool->firstRange(), qint32((coolFactor * scale + 0x8000) >> 16));
    if (hasWhite || (m_intensityParam && m_intensityParam->isVirtual())) {
        const bool wide = warm->is16Bit();
        warmLevel = curves().applyDimmer(warm->dimmerCurve, warmLevel, wide);
        coolLevel = curves().applyDimmer(cool->dimmerCurve, coolLevel, wide);
    }
    const qint64 middleValue = middle ? middle->value() : 0;
    warm->output = quint16(std::clamp(warmLevel, 0, 65535));
    cool->output = quint16(std::clamp(coolLevel, 0, 65535));
    if (middle && !hasColourFlag(WhiteAdditive)) {
        const qint64 k = t <= 0x8000 ? 2 * t : 0x20000 - 2 * t;
        middle->output = quint16(std::clamp<qint64>((middleValue * k + 0x8000) >> 16, 0, 65535));
    }
}

void PlayFixElement::getFunctionState(quint32 kind, FunctionState& state)
{
    state = FunctionState();
    const FixtureModelElement* element = modelElement();
    PlayParam* own = param(kind);
    if (!element || !element->hasFunction(kind) || !own)
        return;
    PlayParam* p = own->outputParam;
    p->notified = false;
    const PlayParam::Snapshot snap = p->snapshot();
    if (!snap.active) {
        state.percentage = 0x7FFFFFFF;
        return;
    }
    const Parameter* fn = own->function;
    if (!fn || fn->ranges.empty())
        return;
    const qint32 v = snap.lastOutput;
    int i = fn->rangeIndexOf(quint16(v), true);
    if (i < 0)
        i = 0;
    const int n = int(fn->ranges.size());
    const ParamRange& range = fn->ranges[std::size_t(i)];
    const qint64 f = levelToFraction(&range, v);
    state.slotText = range.displayName();
    qint64 percentage;
    if (range.flags & 0x0004) {
        const qint64 w = qint64(range.to) - range.from;
        if (w <= 0) {
            percentage = 0;
        } else {
            const qint64 m = ((w & ~qint64(1)) << 15) / w;
            const qint64 s = 0x20000 - 2 * m;
            const qint64 h = f > m ? ((f - m) << 16) / s + 0x8000 : 0x8000 - ((m - f) << 16) / s;
            percentage = h * 200 - 0x640000;
        }
    } else {
        percentage = f * 100;
    }
    state.flags = range.mode;
    if (range.flags & ParamRange::HiddenMarker)
        percentage = 0x320000;
    if (isWheel(kind)) {
        if (const FixtureElement* e = m_fixtureElement.get())
            state.slotText = getFixtureSlotName(*e, kind, quint32(i));
        auto nameOf = [&](int index) { return fn->ranges[std::size_t((index + n) % n)].displayName(); };
        if (range.mode & 0x1C) {
            state.outputPercentage = range.to > range.from ? qint32((f * 100) >> 16) : 100;
            state.percentage = qint32(percentage);
            return;
        }
        if (range.flags & 0x0020) {
            state.secondText = state.slotText;
            state.slotText = nameOf(i - 1);
            percentage = 0x320000 - percentage / 2;
        } else if (percentage == 0) {
            percentage = 0x640000;
        } else if (percentage < 0) {
            state.secondText = state.slotText;
            state.slotText = nameOf(i - 1);
            percentage = -(percentage / 2);
        } else {
            state.secondText = nameOf(i + 1);
            percentage = 0x640000 - percentage / 2;
        }
        state.outputPercentage = fn->is16Bit() ? qint32((qint64(v) * 100 + 65534) / 65535) : qint32((qint64(v) * 100 + 254) / 255);
    }
    state.percentage = qint32(percentage);
}
