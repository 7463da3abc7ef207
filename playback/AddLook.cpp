#include "playback/AddLook.h"

#include "playback/DaliPlayEl.h"
#include "playback/FrameArrayStore.h"
#include "playback/VideoPlayEl.h"
#include "playback/LevelPlayEl.h"
#include "playback/PlayFixElement.h"
#include "playback/PlayParam.h"
#include "playback/PlaybackEngine.h"
#include "playback/ProjectObject.h"
#include "playback/SpreadGeometry.h"

#include "archive/ArchiveAccess.h"
#include "model/PixelMatrix.h"
#include "model/fixtures/FixtureModel.h"
#include "nimbet_core/Assert.h"
#include "programming/FadeTime.h"
#include "programming/FrameArray.h"
#include "programming/Lkel.h"
#include "programming/Look.h"
#include "programming/StaticScene.h"

#include <algorithm>

namespace {

using IntensityChange = PlayElKvd::IntensityChange;

// The effect table of a look element that has an effect, else 0.
quint8 effectTableOf(const Lkel& lkel)
{
    const quint8 type = lkel.getType();
    if (type == LKEL_TEXT || type == LKEL_TEXT_TRANSPARENCY)
        return 0;
    return lkel.getFxTable();
}

bool isWide(const PlayParam& p)
{
    return p.is16Bit();
}

// The level the top element of a parameter holds when it is a level element, else 0.
qint32 topLevelOf(const PlayParam& p)
{
    if (p.playEls().empty())
        return 0;
    const qint32 held = p.playEls().front()->heldLevel();
    return held < 0 ? 0 : held;
}

class LookPass {
public:
    LookPass(PlaybackEngine& engine, PlaybackBase& playback, AddLookData& data)
        : m_engine(engine), m_playback(playback), d(data)
    {
    }

    void addLkel(const Lkel& lkel);
    void finishElement();
    bool beginElement(qint32 index);
    void addDaliValues(qint32 index, const DaliEl& values, quint16 daliFade);
    void addRecordingLkel(const Lkel& lkel);
    void addPixelMatrixLkel(const Lkel& lkel);
    void addFrameArrayElement(const Lkel& lkel, PlayParam& param, quint32 id);
    qint32 pixelIndexOf(quint32 mapId, qint32 elementIndex) const;

private:
    template <template <class> class E>
    void addLevelKind(const Lkel& lkel, PlayParam& param, quint32 id);
    void addElement(std::unique_ptr<PlayEl> element, PlayParam& param);
    VideoTimer& videoTimer();

    PlaybackEngine& m_engine;
    PlaybackBase& m_playback;
    AddLookData& d;
};

bool LookPass::beginElement(qint32 index)
{
    if (index == d.element)
        return d.playFixElement != nullptr;
    finishElement();
    d.elementDelay = 0;
    d.intensityChange = PlayElKvd::NoChange;
    d.elementFade = d.fade;
    d.element = index;
    d.elementFirst = true;
    d.pixelIndex = -1;
    d.frameArray = {};
    d.elementId = 0;
    d.flickerHolder = nullptr;
    d.modelFunctionSeen = false;
    d.playFixElement = m_engine.playFixElement(index);
    if (d.playFixElement)
        d.paramCursor = d.playFixElement->params().begin();
    return d.playFixElement != nullptr;
}

void LookPass::finishElement()
{
    if (d.element == -1 || !d.playFixElement)
        return;
    PlayFixElement& element = *d.playFixElement;
    if (!element.hasColourFlag(PlayFixElement::ExtraColours) || d.modelFunctionSeen)
        return;
    // A look that sets a colour without addressing the model's extra colour functions (white,
    // amber and the like) drives them to zero with the element's fade.
    d.modelFunctionSeen = true; // the zero levels below must not repeat this
    const std::vector<quint32> extra = element.extraColourFunctions();
    for (quint32 function : extra) {
        Lkel zero;
        zero.setType(LKEL_VALUE);
        zero.setElementIndex(quint16(d.element));
        zero.setParameterIndex(quint8(function));
        zero.setTarget(0);
        zero.setFadeTime(d.elementFade == INT_MAX ? 0 : d.elementFade);
        zero.setDelayTime(d.elementDelay);
        addLkel(zero);
    }
}

VideoTimer& LookPass::videoTimer()
{
    if (!d.videoTimer) {
        auto timer = std::make_unique<VideoTimer>();
        timer->start = d.startTime;
        timer->cueIndex = d.cueIndex;
        d.videoTimer = timer.get();
        m_playback.videoTimers.push_back(std::move(timer));
    }
    return *d.videoTimer;
}

void LookPass::addElement(std::unique_ptr<PlayEl> element, PlayParam& param)
{
    param.addPlayEl(element, d.replaceSame); // a replaced element comes back and dies here
}

template <template <class> class E>
void LookPass::addLevelKind(const Lkel& lkel, PlayParam& param, quint32 id)
{
    if (isWide(param)) {
        auto el = std::make_unique<E<unsigned short>>(m_playback, id, &m_playback.fxTimer);
        el->initialise(lkel, param, d);
        addElement(std::move(el), param);
    } else {
        auto el = std::make_unique<E<unsigned char>>(m_playback, id, &m_playback.fxTimer);
        el->initialise(lkel, param, d);
        addElement(std::move(el), param);
    }
}

void LookPass::addLkel(const Lkel& lkel)
{
    if (!beginElement(lkel.getElementIndex()))
        return;
    PlayFixElement& element = *d.playFixElement;
    const quint8 type = lkel.getType();

    if (type == LKEL_REFERENCE) {
        Archive::ConstObjectPtr<StaticScene> scene = projectObject<StaticScene>(StaticScene::ArrayId, lkel.getTarget());
        if (!scene.get())
            return;
        const qint32 savedFade = d.fade;
        if (d.fade == INT_MAX) {
            d.fade = 0;
            d.elementFade = lkel.getFadeTime();
            d.elementDelay = lkel.getDelayTime();
        }
        d.elementId = qint32((quint32(m_playback.lookCounter) << 16) | lkel.getOrderRank());
        d.paramCursor = element.params().begin();
        const quint16 index = lkel.getElementIndex();
        for (const Lkel& inner : scene.get()->look.entries) {
            // A scene that refers to a scene again is not followed (no endless recursion).
            if (inner.getElementIndex() == index && inner.getType() != LKEL_REFERENCE)
                addLkel(inner);
        }
        d.fade = savedFade;
        return;
    }

    const quint32 funcId = lkel.getParameterIndex();
    if (element.modelHasHueFunction(funcId))
        d.modelFunctionSeen = true;
    // Look data is stored data: a parameter is found by its function, whatever the order.
    PlayParam* param = element.param(funcId);
    if (!param)
        return;

    if (funcId == FunctionKind::Intensity && (type != LKEL_DIRECT || d.elementFirst) && d.elementFirst) {
        d.elementFirst = false;
        qint32 target;
        if (type == LKEL_DIRECT)
            target = 0;
        else if (type == LKEL_FRAME_REF || type == LKEL_SEQUENCE_REF || type == LKEL_FLICKER || type == LKEL_OTHER_11)
            target = 1;
        else
            target = lkel.getTarget();
        const quint8 fx = effectTableOf(lkel);
        const qint32 current = param->output;
        const qint32 top = topLevelOf(*param);
        if (target == 0 && fx == 0 && type != LKEL_TEXT)
            d.intensityChange = PlayElKvd::FallingToZero;
        else if (current == 0 && top == 0 && type != LKEL_TEXT)
            d.intensityChange = PlayElKvd::RisingFromZero;
        else
            d.intensityChange = PlayElKvd::NoChange;
    }
    if (d.fade == INT_MAX) {
        d.elementFade = lkel.getFadeTime();
        d.elementDelay = lkel.getDelayTime();
    }
    const quint32 id = d.elementId != 0 ? quint32(d.elementId)
                                        : (quint32(m_playback.lookCounter) << 16) | lkel.getOrderRank();

    switch (type) {
    case LKEL_VALUE:
        addLevelKind<LtpPlayEl>(lkel, *param, id);
        break;
    case LKEL_DIRECT:
        param->releasePlayEl(m_playback, d.startTime, id & 0xFFFF, d.elementFade);
        break;
    case LKEL_SEQUENCE_REF: {
        const quint16 ref = lkel.getTarget();
        if (!d.look || ref >= d.look->sequences.size())
            return;
        auto el = std::make_unique<SequencePlayEl<VideoTimer>>(m_playback, id, videoTimer(), d.look->sequences[ref]);
        if (el->initialise(lkel, *param, d))
            addElement(std::move(el), *param);
        break;
    }
    case LKEL_FLICKER:
        if (funcId != FunctionKind::Intensity) {
            NIMBET_INTERNAL_ERROR("Assert: 'funcId == FUNC_INTENSITY' is FALSE");
            return;
        }
        if (isWide(*param)) {
            auto el = std::make_unique<FlickerLtpPlayEl<unsigned short>>(m_playback, id, &m_playback.fxTimer);
            el->initialise(lkel, *param, d);
            d.flickerHolder = &el->holder();
            addElement(std::move(el), *param);
        } else {
            auto el = std::make_unique<FlickerLtpPlayEl<unsigned char>>(m_playback, id, &m_playback.fxTimer);
            el->initialise(lkel, *param, d);
            d.flickerHolder = &el->holder();
            addElement(std::move(el), *param);
        }
        break;
    case LKEL_FLICKER_COLOUR: {
        const quint16 ref = lkel.getTarget();
        if (!d.flickerHolder || !d.look || ref >= d.look->sequences.size())
            return;
        auto el = std::make_unique<SequencePlayEl<FlickerResultHolder>>(m_playback, id, *d.flickerHolder,
                                                                         d.look->sequences[ref]);
        if (el->initialise(lkel, *param, d))
            addElement(std::move(el), *param);
        break;
    }
    case LKEL_TRANSPARENCY:
        addLevelKind<TransparencyLtpPlayEl>(lkel, *param, id);
        break;
    case LKEL_TEXT_TRANSPARENCY:
        addLevelKind<TextTransparencyLtpPlayEl>(lkel, *param, id);
        break;
    case LKEL_TEXT:
        addLevelKind<TextLtpPlayEl>(lkel, *param, id);
        break;
    case LKEL_LIVE_VIDEO:
        if (funcId >= 1 && funcId <= 3) {
            auto el = std::make_unique<LiveVideoPlayEl>(m_playback, id, isWide(*param));
            el->initialise(lkel, *param, d, quint8(funcId - 1));
            addElement(std::move(el), *param);
        }
        break;
    case LKEL_FRAME_REF:
        if (funcId >= 1 && funcId <= 3)
            addFrameArrayElement(lkel, *param, id);
        break;
    default:
        break;
    }
}

qint32 LookPass::pixelIndexOf(quint32 mapId, qint32 elementIndex) const
{
    const auto& maps = m_engine.project().pixelMatrixMap;
    const auto map = maps.find(mapId);
    if (map == maps.end() || elementIndex < 0)
        return -1;
    const auto position = map->second.positions.find(quint32(elementIndex));
    return position == map->second.positions.end() ? -1 : position->second;
}

void LookPass::addFrameArrayElement(const Lkel& lkel, PlayParam& param, quint32 id)
{
    const quint16 arrayId = lkel.getTarget();
    if (!d.frameArray.get() || Archive::objectIdOf(*d.frameArray.get()) != arrayId)
        d.frameArray = projectObject<FrameArray>(FrameArray::ArrayId, arrayId);
    const FrameArray* array = d.frameArray.get();
    if (!array)
        return;
    if (array->sourceArray() == FrameArray::PixelMatrixArray && d.pixelIndex == -1)
        d.pixelIndex = pixelIndexOf(array->sourceId(), d.element);
    // Without a pixel of the element in the array there is no channel to read.
    if (d.pixelIndex < 0)
        return;
    VideoTimer& timer = videoTimer();
    FrameArrayStore::Reference frames = FrameArrayStore::openForPlayback(arrayId, m_engine.frameArrayFolder(), d.frameSlot);
    auto el = std::make_unique<VideoPlayEl>(m_playback, id, isWide(param), &timer, std::move(frames));
    el->initialise(lkel, param, d, quint32(d.pixelIndex) * 3 + lkel.getParameterIndex() - 1, -1);
    addElement(std::move(el), param);
}

void LookPass::addPixelMatrixLkel(const Lkel& lkel)
{
    // The look element's function byte names the pixel matrix, its delay field the frame array
    // and its value the colour-temperature fraction.
    Archive::ConstObjectPtr<PixelMatrix> committed = projectObject<PixelMatrix>(PixelMatrix::ArrayId, lkel.getParameterIndex());
    if (!committed.get())
        return;
    PixelMatrix matrix = *committed.get(); // the committed matrix's cell index may be stale
    matrix.rebuildIndex();
    const QSize size = matrix.getSize();
    SpreadGeometry geometry;
    geometry.initShape(lkel.getFxTable(), lkel.getElementIndex(), qint32(lkel.word2() & 0xFF), size.width(), size.height());
    const qint32 ownFade = lkel.getFadeTime();
    const quint16 frameArrayId = lkel.delayCode();
    for (const auto& [cell, entries] : matrix.cellIndex().insideCells) {
        quint32 fade = quint32(std::max(ownFade, 0));
        qint32 delay = 0;
        geometry.cellTiming(cell.x, cell.y, fade, delay);
        for (const auto& [fixtureId, elementId] : entries) {
            if (elementId > 0xFFFF || !beginElement(qint32(elementId)))
                continue;
            PlayFixElement& element = *d.playFixElement;
            PlayParam* intensity = element.intensityParam();
            if (!intensity)
                continue;
            Lkel t;
            t.setElementIndex(quint16(elementId));
            t.setOrderRank(lkel.getOrderRank());
            t.setPath(lkel.getPath());
            t.setFadeTime(qint32(fade));
            t.setDelayTime(delay);
            t.setType(LKEL_VALUE);
            t.setParameterIndex(FunctionKind::Intensity);
            t.setTarget(fractionToLevel(intensity->dimmerRangeOf(), 0x10000));
            addLkel(t);
            Lkel frames = t;
            frames.setType(LKEL_FRAME_REF);
            frames.setTarget(frameArrayId);
            const quint8 flags = lkel.getFlags(); // reverse, else bounce
            frames.setFlags((flags & 0x02) ? 0x02 : quint8(flags & 0x04));
            frames.setValues(lkel.getFxPeriod(), 0, 0);
            for (quint32 colour : {FunctionKind::Cyan, FunctionKind::Magenta, FunctionKind::Yellow}) {
                frames.setParameterIndex(quint8(colour));
                addLkel(frames);
            }
            if (PlayParam* temperature = element.param(FunctionKind::ColourTemperature)) {
                Lkel c = t;
                c.setParameterIndex(FunctionKind::ColourTemperature);
                c.setTarget(fractionToLevel(temperature->dimmerRangeOf(), lkel.getTarget()));
                addLkel(c);
            }
        }
    }
    finishElement();
    d.element = -1;
}

void LookPass::addRecordingLkel(const Lkel& lkel)
{
    if (!beginElement(lkel.getElementIndex()))
        return;
    PlayFixElement& element = *d.playFixElement;
    const quint32 id = d.elementId != 0 ? quint32(d.elementId)
                                        : (quint32(m_playback.lookCounter) << 16) | lkel.getOrderRank();
    // The recording's frame array is named by the look element's delay field.
    const quint16 arrayId = lkel.delayCode();
    Archive::ConstObjectPtr<FrameArray> array = projectObject<FrameArray>(FrameArray::ArrayId, arrayId);
    if (!array.get())
        return;
    d.frameArray = array;
    VideoTimer& timer = videoTimer();
    if (d.fade == INT_MAX) {
        d.elementFade = lkel.getFadeTime();
        d.elementDelay = 0;
    }
    for (const auto& [kind, param] : element.params()) {
        if (!param->function)
            continue;
        if (param->isVirtual()) {
            // A virtual intensity is held at full while the recording plays the channels.
            if (kind == FunctionKind::Intensity) {
                const quint16 full = fractionToLevel(param->dimmerRangeOf(), 0x10000);
                std::unique_ptr<PlayEl> el;
                if (param->is16Bit()) {
                    auto e = std::make_unique<LtpPlayEl<unsigned short>>(m_playback, id, &m_playback.fxTimer);
                    e->initialise(*param, full, d.startTime, 0, 0, PlayElKvd::NoChange, &element);
                    el = std::move(e);
                } else {
                    auto e = std::make_unique<LtpPlayEl<unsigned char>>(m_playback, id, &m_playback.fxTimer);
                    e->initialise(*param, full, d.startTime, 0, 0, PlayElKvd::NoChange, &element);
                    el = std::move(e);
                }
                addElement(std::move(el), *param);
            }
            continue;
        }
        FrameArrayStore::Reference frames =
            FrameArrayStore::openForPlayback(arrayId, m_engine.frameArrayFolder(), d.frameSlot);
        Lkel copy = lkel;
        copy.setParameterIndex(quint8(kind));
        auto el = std::make_unique<DmxRecordPlayEl>(m_playback, id, isWide(*param), &timer, std::move(frames));
        el->initialise(copy, *param, d, quint32(param->function->offset) + lkel.word2(), -1);
        addElement(std::move(el), *param);
        if (element.modelHasHueFunction(kind))
            d.modelFunctionSeen = true;
    }
}

void LookPass::addDaliValues(qint32 index, const DaliEl& values, quint16 daliFade)
{
    // DALI values are for DALI fixture elements only; on any other element they are skipped.
    auto* dali = dynamic_cast<DaliPlayFixElement*>(m_engine.playFixElement(index));
    if (!dali)
        return;
    PlayFixElement* element = dali;
    const quint8 fadeCode = (daliFade & 0xFF00) ? quint8(daliFade) : values.fadeCode;
    for (const auto& [kind, level] : values.values()) {
        PlayParam* param = kind == 0 ? element->intensityParam()
                           : kind <= 3 ? element->colourParam(kind - 1)
                                       : element->param(kind);
        if (!param)
            continue;
        auto el = std::make_unique<DaliPlayEl>(m_playback, 0);
        el->initialise(kind, *param, level, fadeCode, m_playback.time);
        std::unique_ptr<PlayEl> handle = std::move(el);
        param->addPlayEl(handle, false);
    }
    dali->applyAction(values, DaliFadeOverride{fadeCode, true});
}

// The DALI fade code of a fade in ticks, with the high byte set; of INT_MAX none.
quint16 daliFadeOf(qint32 fade, quint8 own)
{
    if (fade == INT_MAX)
        return own;
    return quint16(0xFF00 | daliFadeTimeCode(fade));
}

} // namespace

void addLookToPlayback(PlaybackEngine& engine, PlaybackBase& playback, const Look& look, qint32 startTime,
                       qint32 cueIndex, qint32 fade, bool replaceSame, bool reuseTimers)
{
    AddLookData d;
    d.look = &look;
    d.cueIndex = cueIndex;
    d.fade = fade;
    d.replaceSame = replaceSame;
    d.startTime = startTime;
    d.elementFade = fade;
    const qint64 clock = playback.settings.has(PlaybackSettings::TickClock) ? engine.tick() : startTime;
    d.fxElapsed = qint32(clock - playback.fxTimer.start);
    if (reuseTimers) {
        for (auto& timer : playback.videoTimers) {
            if (timer->cueIndex == cueIndex) {
                timer->start = startTime;
                d.videoTimer = timer.get();
                break;
            }
        }
    }
    LookPass pass(engine, playback, d);

    // The release list: element id -> fade -> fixture elements as bit sets.
    for (const auto& [elementId, byFade] : look.keyedMasks) {
        for (const auto& [releaseFade, masks] : byFade) {
            for (const Look::KeyedMask& mask : masks) {
                for (auto bit = mask.bits.find_first(); bit != boost::dynamic_bitset<>::npos; bit = mask.bits.find_next(bit)) {
                    PlayFixElement* element = engine.playFixElement(qint64(mask.value) + qint64(bit));
                    if (!element)
                        continue;
                    for (PlayParam* p : {element->intensityParam(), element->colourParam(0), element->colourParam(1),
                                         element->colourParam(2), element->param(FunctionKind::ColourTemperature)})
                        if (p)
                            p->releasePlayEl(playback, startTime, elementId, releaseFade);
                }
            }
        }
    }

    for (const Lkel& lkel : look.entries) {
        const quint8 type = lkel.getType();
        if (type == LKEL_REFERENCE && lkel.getElementIndex() == 0xFFFF) {
            Archive::ConstObjectPtr<StaticScene> scene = projectObject<StaticScene>(StaticScene::ArrayId, lkel.getTarget());
            if (!scene.get())
                continue;
            for (const auto& [index, values] : scene.get()->look.daliElements)
                pass.addDaliValues(qint32(index), values, daliFadeOf(fade, values.fadeCode));
        } else if (type == LKEL_OTHER_12) {
            pass.addRecordingLkel(lkel);
        } else if (type == LKEL_OTHER_11) {
            pass.addPixelMatrixLkel(lkel);
        } else {
            pass.addLkel(lkel);
        }
    }
    pass.finishElement();
    for (const auto& [index, values] : look.daliElements)
        pass.addDaliValues(qint32(index), values, daliFadeOf(fade, values.fadeCode));
    ++playback.lookCounter;
}

void applyLevels(PlaybackEngine& engine, PlaybackBase& playback, const std::vector<quint32>& elements,
                 LevelOverride& result)
{
    // The snapshots of the first element are written back into the caller's record; every
    // element reads the request as given.
    const LevelOverride values = result;
    const qint32 fade = values.fade == INT_MAX ? 0 : values.fade;
    const unsigned path = values.path < 0 ? 0u : unsigned(values.path);
    bool first = true;
    for (quint32 index : elements) {
        PlayFixElement* element = engine.playFixElement(index);
        LevelOverride* out = first ? &result : nullptr;
        first = false;
        if (!element)
            continue;
        auto addLevel = [&](PlayParam& p, quint16 level, qint32 f, unsigned pa, IntensityChange change) {
            std::unique_ptr<PlayEl> el;
            if (p.is16Bit()) {
                auto e = std::make_unique<LtpPlayEl<unsigned short>>(playback, PlayEl::NoId, &playback.fxTimer);
                e->initialise(p, level, playback.time, f, pa, change, element);
                el = std::move(e);
            } else {
                auto e = std::make_unique<LtpPlayEl<unsigned char>>(playback, PlayEl::NoId, &playback.fxTimer);
                e->initialise(p, level, playback.time, f, pa, change, element);
                el = std::move(e);
            }
            p.addPlayEl(el, false);
        };
        IntensityChange change = PlayElKvd::NoChange;
        if (PlayParam* p = element->intensityParam(); p && values.intensity != LevelOverride::Unchanged) {
            const ParamRange* range = p->dimmerRangeOf();
            const qint32 current = p->output;
            const bool dark = current == 0 && topLevelOf(*p) == 0;
            quint16 level;
            qint32 f = fade;
            unsigned pa = path;
            if (values.intensity == 0) {
                change = PlayElKvd::FallingToZero;
                level = fractionToLevel(range, 0);
            } else if (values.intensity == LevelOverride::Snapshot) {
                if (out)
                    out->intensity = levelToFraction(range, current);
                level = quint16(current);
                f = 0;
                pa = 0;
            } else if (values.intensity == LevelOverride::Default) {
                level = p->defaultLevel();
                change = level == 0 ? PlayElKvd::FallingToZero : dark ? PlayElKvd::RisingFromZero : PlayElKvd::NoChange;
            } else {
                level = fractionToLevel(range, values.intensity);
                change = dark ? PlayElKvd::RisingFromZero : PlayElKvd::NoChange;
            }
            addLevel(*p, level, f, pa, change);
        }
        const qint32 colour[3] = {values.red, values.green, values.blue};
        qint32* const snapshotOf[4] = {out ? &out->red : nullptr, out ? &out->green : nullptr,
                                       out ? &out->blue : nullptr, out ? &out->temperature : nullptr};
        for (int i = 0; i < 4; ++i) {
            PlayParam* p = i < 3 ? element->colourParam(i) : element->param(FunctionKind::ColourTemperature);
            const qint32 v = i < 3 ? colour[i] : values.temperature;
            if (!p || v == LevelOverride::Unchanged)
                continue;
            const ParamRange* range = p->firstRange();
            const bool inverted = i < 3; // colour is held subtractively
            if (v == LevelOverride::Default) {
                addLevel(*p, p->defaultLevel(), fade, path, change);
            } else if (v == LevelOverride::Snapshot) {
                const qint32 fr = levelToFraction(range, p->output);
                if (snapshotOf[i])
                    *snapshotOf[i] = inverted ? 0x10000 - fr : fr;
                addLevel(*p, p->output, 0, 0, change);
            } else {
                addLevel(*p, fractionToLevel(range, inverted ? 0x10000 - v : v), fade, path, change);
            }
        }
        if (element->hasColourFlag(PlayFixElement::ExtraColours)) {
            for (quint32 function : element->extraColourFunctions())
                if (PlayParam* p = element->param(function))
                    addLevel(*p, 0, fade, path, PlayElKvd::NoChange);
        }
    }
}
