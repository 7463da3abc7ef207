#include "programming/presets/TextVideoPresets.h"

#include "programming/presets/LookAccumulator.h"
#include "programming/presets/PatternPictures.h"
#include "programming/presets/PatternLookSupport.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/PresetHelpers.h"

#include "archive/ArchiveAccess.h"
#include "programming/FontData.h"
#include "programming/TimelineFragment.h"
#include "util/PresetTexts.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr quint32 FontArrayId = 11;

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// A pixel position in bytes 12 to 15 of an entry: column, then row, 16 bits each.
quint32 positionWord(quint32 x, quint32 y)
{
    return (x & 0xFFFF) | (y & 0xFFFF) << 16;
}

// The record stores the text colour first and the background second, as the engine's text
// player reads them, whatever the record's field names say.
const RGBData& textColour(const DynamicTextParameters& p)
{
    return p.baseColour;
}
const RGBData& backgroundColour(const DynamicTextParameters& p)
{
    return p.textColour;
}

class Text final : public LookPresetModule {
public:
    bool prepare(const LookPresetContext& context) override
    {
        const DynamicTextParameters* p = context.fragment.getTimelineEl().parameters.record<DynamicTextParameters>();
        if (p == nullptr || (textColour(*p).alpha == 0 && backgroundColour(*p).alpha == 0))
            return false;
        m_mode = PatternLook::modeOf(context.fragment);
        m_cycle = cycleTicks(p->loop.byPeriod, qint32(p->loop.periodOrCount),
                             context.fragment.end() - context.fragment.start());
        m_textRef = quint8(p->textSlot & 0xFF);
        // Start at the background, move by the difference to the text colour; a black text keeps
        // the background's hue. With one colour only, that colour alone.
        m_pair = colourPairChannels(textColour(*p), backgroundColour(*p));
        m_twoColour = m_pair[0].difference != -1;
        m_backgroundOnly = !m_twoColour && backgroundColour(*p).alpha != 0;
        return true;
    }

    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        const FixtureModelElement& model = *e.modelElement;
        Lkel lkel = PatternLook::head(e, m_mode);
        lkel.setType(m_twoColour ? LKEL_TEXT : LKEL_TEXT_TRANSPARENCY);
        lkel.setFxTable(quint8(m_textRef & 0x1F));
        lkel.setFxMode(quint8(m_textRef >> 5));
        lkel.setWord2(positionWord(quint32(e.column), quint32(e.row)));
        lkel.setValues(m_cycle, 0, m_cycle);
        PatternLook::setDirection(lkel, m_backgroundOnly);

        PatternLook::forEachChannel(model, [&](int channel, bool inverted) {
            const ChannelPair& pair = m_pair[std::size_t(channel)];
            lkel.setParameterIndex(quint8(channel));
            lkel.setTarget(PatternLook::value(model, channel, pair.start));
            if (m_twoColour) {
                lkel.setFxSize(PatternLook::span(model, channel, pair.difference));
                PatternLook::setDirection(lkel, pair.falling != inverted);
            }
            accumulator.addLkel(lkel, e.duration);
        });
    }

private:
    quint8 m_mode = 0;
    qint32 m_cycle = 1;
    quint8 m_textRef = 0;
    std::array<ChannelPair, PresetChannel::Count> m_pair{};
    bool m_twoColour = false;
    bool m_backgroundOnly = false;
};

class LiveVideo final : public LookPresetModule {
public:
    bool prepare(const LookPresetContext& context) override
    {
        const LiveVideoParameters* p = context.fragment.getTimelineEl().parameters.record<LiveVideoParameters>();
        if (p == nullptr)
            return false;
        m_mode = PatternLook::modeOf(context.fragment);
        m_xOffset = p->xOffset;
        m_yOffset = p->yOffset;
        m_blackLevel = quint8(p->blackLevel & 0xFF);
        return true;
    }

    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        const FixtureModelElement& model = *e.modelElement;
        Lkel lkel = PatternLook::head(e, m_mode);
        lkel.setParameterIndex(PresetChannel::Intensity);
        lkel.setTarget(PatternLook::value(model, PresetChannel::Intensity, 65536));
        accumulator.addLkel(lkel, e.duration);
        if (!PatternLook::mixesColour(model))
            return;
        lkel.setType(LKEL_LIVE_VIDEO);
        lkel.setTarget(0);
        lkel.setWord2(positionWord(quint32(e.column) + m_xOffset, quint32(e.row) + m_yOffset));
        lkel.setFxTable(quint8(m_blackLevel & 0x1F));
        lkel.setFxStyle(quint8(m_blackLevel >> 5));
        PatternLook::setDirection(lkel, !colourChannelsInverted(model));
        for (int k = PresetChannel::Cyan; k <= PresetChannel::Yellow; ++k) {
            lkel.setParameterIndex(quint8(k));
            accumulator.addLkel(lkel, e.duration);
        }
    }

private:
    quint8 m_mode = 0;
    quint16 m_xOffset = 0;
    quint16 m_yOffset = 0;
    quint8 m_blackLevel = 0;
};

} // namespace

namespace TextPreset {

std::unique_ptr<LookPresetModule> create()
{
    return std::make_unique<Text>();
}

QPixmap icon(int width, int height)
{
    return PatternPictures::fixedIcon(QString::fromLatin1(IconPath), width, height);
}

QString fontDisplayName(qint32 font)
{
    if (font < 0)
        return {};
    const Archive::ConstObjectPtr<FontData> data(Archive::getObject(FontArrayId, quint32(font)));
    if (data && !data->getUserName().isEmpty())
        return data->getUserName();
    return tr("Font %1").arg(data ? data->id.getUserNumber() : font);
}

QString summary(const DynamicTextParameters& p)
{
    const TextProperties& t = p.properties;
    QString text = tr("Background Colour (%1), Text Colour (%2)")
                       .arg(PresetSummary::colour(backgroundColour(p)), PresetSummary::colour(textColour(p)));
    // One multi-argument substitution, so a text holding "%2" stays as written.
    text += tr(", Text \"%1\", %2").arg(p.text.text(), fontDisplayName(t.font));
    if (p.loop.byPeriod)
        text += tr(", Period %1s").arg(QString::number(p.loop.periodOrCount / 1000.0, 'g', 15));
    else
        text += tr(", Count %1").arg(p.loop.periodOrCount);
    if (t.orientation == 1)
        text += tr(", Vertical");
    else if (t.orientation == 0)
        text += tr(", Horizontal");
    static const char* const scrolls[] = {", Scroll Left", ", Scroll Right", ", Scroll Down", ", Scroll Up", ", Static"};
    if (t.scroll >= 0 && t.scroll <= 4)
        text += tr(scrolls[t.scroll]);
    if (t.scroll == 4) {
        if (t.alignment == 2)
            text += tr(", Align Right");
        else if (t.alignment == 1)
            text += tr(", Align Center");
        else if (t.alignment == 0)
            text += tr(", Align Left");
    } else {
        if (t.seamless != 0)
            text += tr(", Seamless");
        text += tr(", Blend Width %1").arg(t.blend);
    }
    if (t.flip == 1)
        text += tr(", Flip");
    if (t.mirror == 1)
        text += tr(", Mirror");
    text += tr(", Change ") + textChangeBehaviourName(unsigned(t.mode));
    return text;
}

} // namespace TextPreset

namespace LiveVideoPreset {

std::unique_ptr<LookPresetModule> create()
{
    return std::make_unique<LiveVideo>();
}

QPixmap icon(int width, int height)
{
    return PatternPictures::fixedIcon(QString::fromLatin1(IconPath), width, height);
}

QString summary(const LiveVideoParameters& p)
{
    return tr("X Offset %1, Y Offset %2, Black Level %3")
        .arg(QString::number(p.xOffset), QString::number(p.yOffset), QString::number(p.blackLevel));
}

} // namespace LiveVideoPreset
