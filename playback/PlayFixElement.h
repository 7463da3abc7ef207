#pragma once
// The engine's state of one fixture element (one cell of a fixture model): one play parameter per
// function of its model element, refreshed once per pass, and the functions the model derives from
// others (intensity of colour-less fixtures from the programmed colour, white, amber,
// hue/saturation/brightness and warm/cool white mixes). It also applies intensity masters and the
// fixture's maximum intensity, swaps and inverts pan and tilt, and answers display queries about a
// function's state. DALI fixture elements use DaliPlayFixElement.
//
// Everything runs on the playback thread except getFunctionState, which readers on other threads
// call while holding the engine mutex: it reads the parameters' published snapshots (atomics) and
// clears their notified flag, and never follows a play element or playback pointer. The parameter
// set and the model change only in update(), which the engine runs under the engine mutex.

#include "playback/EngineCurves.h"
#include "playback/PlayParam.h"

#include "archive/ObjectPtr.h"

#include <QtCore/QString>

#include <map>
#include <memory>
#include <vector>

class FixtureElement;
class FixtureModel;
class FixtureModelElement;

// An intensity master: a 16.16 level (0x10000 = full) and the number of elements referencing it.
// The group faders own them.
struct IntensityMaster {
    qint32 level = 0x10000;
    qint32 userCount = 0;
};

// What a play fixture element takes from its fixture.
struct FixtureSettings {
    qint32 maxIntensity = 0x10000; // 16.16
    bool invertPan = false;
    bool invertTilt = false;
    bool swapPanTilt = false;
    quint16 dimmerCurve = 0;
    quint32 minColourTemperature = 2500;
    quint32 maxColourTemperature = 7000;
    qint32 fixtureId = -1;
};

// A function's state as the plan and the tooltips show it.
struct FunctionState {
    QString slotText;
    QString secondText;
    qint32 percentage = 0;       // 16.16; 0x7FFFFFFF = not meaningful
    quint16 flags = 0;           // the range's second flag word
    qint32 outputPercentage = 0;
};

class PlayFixElement {
public:
    // Colour flags (the model element's flags word).
    enum ColourFlag : quint16 {
        HasCmy = 0x0001,
        HasOther = 0x0002,
        VirtualColour = 0x0004,
        ExtraColours = 0x0010,
        WarmCool = 0x0020,
        WhiteSubtractive = 0x0040,
        WhiteAdditive = 0x0080,
        InvertIntensity = 0x0100,
        Hsb = 0x0200,
        HasWhite = 0x0400,
        HasAmber = 0x0800,
        HueParams = 0x1000,
    };
    static constexpr qint32 LuminanceWeights[3] = {19595, 38470, 7471};

    // An element without parameters until initialise.
    PlayFixElement() = default;
    // An element of the project; initialise() reads its fixture and model from the database.
    explicit PlayFixElement(Archive::ConstObjectPtr<FixtureElement> element);
    virtual ~PlayFixElement();
    PlayFixElement(const PlayFixElement&) = delete;
    PlayFixElement& operator=(const PlayFixElement&) = delete;

    // Builds the parameters from the fixture and model of the project's fixture element (current
    // database). A missing fixture or model gives no parameters.
    void initialise();
    // Builds the parameters from a model element given directly.
    void initialise(qint32 fixtureElementId, std::shared_ptr<const FixtureModel> model, quint16 elementNumber,
                    const FixtureSettings& settings);
    // Re-syncs after the fixture element, its fixture or the model changed: parameters of kinds
    // that stay keep their elements; dropped kinds are destroyed with theirs.
    void update(Archive::ConstObjectPtr<FixtureElement> element);
    void update(std::shared_ptr<const FixtureModel> model, quint16 elementNumber, const FixtureSettings& settings);
    void setDimmerCurve(quint16 curve);

    // Once per pass: refreshes the parameters, derives the computed functions and publishes every
    // parameter's snapshot.
    virtual void refresh();
    virtual std::unique_ptr<PlayParam> createParam(quint32 kind, const Parameter& function, const FixtureSettings& fixture);
    void addParam(quint32 kind, const Parameter& function, const FixtureSettings& fixture);

    virtual void releasePlayback(const PlaybackBase& playback, qint32 start, qint32 fade);
    virtual void reorderPlayback(const PlaybackBase& playback);
    virtual void removePlayback(const PlaybackBase& playback);

    void addMaster(IntensityMaster* master);
    void removeMaster(IntensityMaster* master);
    void clearMasters();

    // The value scaled by the virtual intensity (unchanged with flag Hsb); with InvertIntensity the
    // colour rises to full as the intensity falls.
    qint32 applyVirtualIntensity(qint32 value, bool is16Bit) const;
    // The fraction scaled by the masters (in list order) and the maximum intensity.
    qint32 applyMasters(qint32 fraction) const;
    // The hue-table level of a kind in this pass (built once per pass), 0 for a kind not in it.
    quint16 hueTableValue(quint32 kind);
    void getFunctionState(quint32 kind, FunctionState& state);

    // The crossfade paths, effect tables and dimmer curves the parameters use (the engine's).
    const EngineCurves& curves() const { return *m_curves; }
    void setCurves(const EngineCurves& curves) { m_curves = &curves; }

    qint32 fixtureElementId() const { return m_fixtureElementId; }
    const FixtureModel* model() const { return m_model.get(); }
    const FixtureModelElement* modelElement() const;
    const FixtureSettings& settings() const { return m_settings; }
    PlayParam* param(quint32 kind) const;
    const std::map<quint32, std::unique_ptr<PlayParam>>& params() const { return m_params; }
    PlayParam* intensityParam() const { return m_intensityParam; }
    PlayParam* colourParam(int i) const { return m_colourParams[std::size_t(i)]; }
    quint16 colourFlags() const { return m_colourFlags; }
    bool hasColourFlag(quint16 f) const { return (m_colourFlags & f) != 0; }
    // The model's hue-table functions (the extra colour functions of flag ExtraColours).
    const std::vector<quint32>& extraColourFunctions() const { return m_extraColourFunctions; }
    bool modelHasHueFunction(quint32 kind) const;
    bool hueCacheEmpty() const { return !m_hueCacheValid; }
    const std::vector<IntensityMaster*>& masters() const { return m_masters; }

    qint32 intensityScale = 0x10000;
    bool intensityReleasing = false;
    qint32 maxIntensity = 0x10000;

protected:
    void refreshParams();
    void buildParams(const FixtureModelElement* element);
    void linkPanTilt();
    void forgetParam(quint32 kind);
    bool readProject(const FixtureElement& element, std::shared_ptr<const FixtureModel>& model, FixtureSettings& settings) const;
    void deriveWhite();
    void deriveAmber();
    void deriveHsb();
    void deriveWhiteMix();
    bool drivenByRecording(const PlayParam* p) const;

    Archive::ConstObjectPtr<FixtureElement> m_fixtureElement;
    qint32 m_fixtureElementId = -1;
    quint16 m_elementNumber = 0;
    std::shared_ptr<const FixtureModel> m_model;
    FixtureSettings m_settings;
    std::map<quint32, std::unique_ptr<PlayParam>> m_params;
    std::vector<PlayParam*> m_paramList; // ascending kind, for the pass
    PlayParam* m_intensityParam = nullptr;
    std::array<PlayParam*, 3> m_colourParams{};
    std::vector<IntensityMaster*> m_masters;
    quint16 m_colourFlags = 0;
    std::vector<quint32> m_extraColourFunctions;
    std::vector<std::pair<quint32, quint16>> m_hueCache;
    bool m_hueCacheValid = false;
    const EngineCurves* m_curves = &EngineCurves::builtIns();
};
