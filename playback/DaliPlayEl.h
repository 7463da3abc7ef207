#pragma once
// DALI play elements: fixtures with a DALI interface are driven over DALI lines instead of DMX
// channels. Their fixture elements are DaliPlayFixElements, whose parameters (DaliPlayParam) are
// fed by DaliPlayEls, and which turn DALI actions into DALI commands for the addresses the
// element is patched to. DALI devices hold and fade levels themselves: a DALI parameter does not
// fade out on release, it keeps the level last set; levels are 8-bit arc levels (255 goes out as
// 254), fades are DALI fade codes, and a change of masters is re-sent at most every 250 ms.
// Playback thread only.

#include "playback/PlayFixElement.h"

#include "dali/DaliActionData.h"
#include "dali/DaliEl.h"

#include <QtCore/QtGlobal>

#include <map>
#include <vector>

class PlaybackEngine;

class DaliPlayEl final : public PlayEl {
public:
    DaliPlayEl(PlaybackBase& playback, quint32 id) : PlayEl(playback, id, PlayElClass::Dali) {}

    // Level and fade code (255: no fade) of one function; the fade runs linearly in engine ticks.
    void initialise(quint8 kind, PlayParamBase& param, quint8 level, quint8 fadeCode, qint32 start);
    bool refreshNormal(PlayParamBase& param) override;
    bool refreshReleasing(PlayParamBase&) override { return true; }
    bool isTransparent() const override { return false; }

    quint8 targetLevel = 0;
    quint8 fromLevel = 0;
};

class DaliPlayParam final : public PlayParam {
public:
    using PlayParam::PlayParam;
    void addPlayEl(std::unique_ptr<PlayEl>& element, bool replaceSamePlayback) override;
    void releasePlayback(const PlaybackBase&, qint32, qint32) override {}
    void reorderPlayback(const PlaybackBase&) override {}
    void removePlayback(const PlaybackBase& playback) override;
    void refresh(PlayFixElement& owner) override;
};

// A fade code that replaces the action's own when set.
struct DaliFadeOverride {
    quint8 code = 255;
    bool set = false;
};

struct DaliElementTargets {
    struct PatchPoint {
        quint8 deviceType = 0; // 0 arc level, 1 xy, 2 colour temperature, 3 RGBWA
        quint8 channelKind = 255; // function kind driven through the address; 255 the whole element
    };
    struct Entry {
        qint32 line = 0;
        quint8 shortAddress = 0;
        quint64 patchPoint = 0;
        quint8 deviceType = 0;
        quint8 channelKind = 255;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    quint16 flags = 0;
    std::map<quint64, PatchPoint> patchPoints;
    std::vector<Entry> entries;
    qint32 fixtureId = -1;
};

class DaliPlayFixElement final : public PlayFixElement {
public:
    static constexpr qint64 ResendInterval = 250'000'000; // ns

    // The engine sends the commands (its DALI send drops those of lines that are not live).
    explicit DaliPlayFixElement(PlaybackEngine& engine,
                                Archive::ConstObjectPtr<FixtureElement> element = Archive::ConstObjectPtr<FixtureElement>());

    // Builds the parameters and the patch-point map from the model element given directly.
    void initialiseDali(qint32 fixtureElementId, std::shared_ptr<const FixtureModel> model, quint16 elementNumber,
                        const FixtureSettings& settings);
    // The same from the project (current database).
    void initialiseDaliFromProject();

    std::unique_ptr<PlayParam> createParam(quint32 kind, const Parameter& function, const FixtureSettings& fixture) override;
    void refresh() override;

    void addTarget(qint32 line, quint8 shortAddress, quint64 patchPoint);
    void removeTarget(qint32 line, quint8 shortAddress, quint64 patchPoint);
    // Builds the commands for the action and sends them.
    void applyAction(const DaliEl& action, DaliFadeOverride fade);
    // The commands for an action, one per target entry (entries with another device type give
    // none).
    std::vector<DaliActionData> buildCommands(const DaliEl& action, quint8 fadeCode) const;

    const DaliElementTargets& targets() const { return m_targets; }
    // The monotonic clock in ns (tests replace it).
    using Clock = qint64 (*)();
    void setClock(Clock clock) { m_clock = clock; }

    quint8 lastLevel = 0;
    quint8 lastSent = 0;
    qint64 fadeUntil = 0;
    qint64 lastSendTime = 0;

private:
    void buildTargets();
    void send(DaliActionData& command, qint64 now);
    quint8 masterLevel(quint8 level) const;

    PlaybackEngine* m_engine;
    DaliElementTargets m_targets;
    Clock m_clock;
};
