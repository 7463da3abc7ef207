#pragma once
// What readers of old project versions collect for the load fix-ups: data that older streams kept
// in one object and that now belongs to others. A load puts one collector into context value 2
// of its stream; readers take it from there and fill the fields of their kind. The collector is
// the archive's (LegacyStreamedDataBase, which the storage code fills itself) with the model's
// fields added; the model makes every load create this whole collector.

#include "dali/DaliEl.h"
#include "model/Composition.h"
#include "model/ImageData.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/Pixture.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <tuple>
#include <memory>
#include <vector>
#include <utility>

#include "archive/Stream.h"
#include "archive/project/LegacyData.h"

class BackgroundElement;

// One record of the set that fixture elements of old streams carried.
struct LegacyElementRecord {
    quint32 first = 0xFFFFFFFFu;
    quint32 second = 256;
    quint16 third = 0;
    quint16 fourth = 1;

    // Ordered by the first uint32, then the first uint16, then the second uint32, then the second
    // uint16.
    friend bool operator<(const LegacyElementRecord& a, const LegacyElementRecord& b)
    {
        return std::tie(a.first, a.third, a.second, a.fourth) < std::tie(b.first, b.third, b.second, b.fourth);
    }
    friend bool operator==(const LegacyElementRecord&, const LegacyElementRecord&) = default;
};

// The images of one interface theme read from a stream that kept them with their bytes.
struct LegacyThemeImages {
    SharedImageData landscapeSplash;
    SharedImageData portraitSplash;
    std::map<quint32, SharedImageData> pageBackgroundImages;
    std::map<quint32, SharedImageData> icons;
    std::map<quint32, SharedImageData> controlImages;
    std::map<quint32, SharedImageData> skinImages;
};

struct LegacyStreamedData : LegacyStreamedDataBase {
    // The context index under which a load puts its collector.
    static constexpr int ContextIndex = 2;

    // Adjustment numbers whose masks are in the old form.
    boost::dynamic_bitset<unsigned long> oldAdjustmentMasks;
    // Adjustments that old controllers kept inside themselves, in the order they were read; the
    // load fix-ups turn each into an adjustment of its own.
    struct OldAdjustmentRecord {
        quint32 controller = 0;
        quint32 index = 0;
        OldInlineAdjustment adjustment;
    };
    std::vector<OldAdjustmentRecord> oldAdjustments;
    // Set by the web-interface reader for old streams that carried web-interface entries.
    bool webInterface = false;
    // (Media clips of streams of versions 15 to 61 keep their old resource numbers in the
    // storage code's resources.mediaClips, which the conversion of old resources reads.)
    // Fixture object ids of DALI fixtures; grows as bits are set.
    boost::dynamic_bitset<unsigned long> daliFixtures;
    // Fixture object id -> the model header the fixture carried itself.
    std::map<quint32, FixtureModelSpec> fixtureModelSpecs;
    // Fixture object id -> its old map of texts.
    std::map<quint32, std::map<quint32, QString>> fixtureStrings;
    // Fixture element object id -> the model element it carried itself.
    std::map<quint32, FixtureModelElement> fixtureModelElements;
    // Fixture model element object id -> the uint16 list its record carried (versions 73-167).
    std::map<quint32, std::vector<quint16>> fixtureModelElementLists;
    // Pixture container object id -> the flat array of pixtures of versions before 72
    // (LegacyPixtureCount records, made on first use).
    static constexpr std::size_t LegacyPixtureCount = 256000;
    std::map<quint32, std::vector<Pixture>> legacyPixtures;
    // Fixture element object id -> its old records.
    std::map<quint32, std::vector<LegacyElementRecord>> elementRecords;
    // Interface theme object id -> the images the theme carried itself (streams up to version 694).
    std::map<quint32, LegacyThemeImages> themeImages;

    // Static scene object id -> the DALI entries its record carried (streams 92 to 501).
    std::map<quint32, std::map<quint32, DaliEl>> sceneDaliElements;

    // KiNET power supply object id -> the uint32 that stood for its type (streams before 100).
    std::map<quint32, quint32> kinetSupplyTypes;
    // What a controller record of the old touch-station types (6, 8, 9) carried: its identity
    // value and the seven values of its type block, by controller object id.
    struct TouchStationController {
        quint32 identityValue = 0;
        quint8 a = 0;
        quint8 b = 0;
        quint32 c = 0;
        quint32 d = 0;
        quint8 e = 0;
        quint8 f = 0;
        quint32 g = 0;
        friend bool operator==(const TouchStationController&, const TouchStationController&) = default;
    };
    std::map<quint32, TouchStationController> touchStationControllers;
    // (controller object id, bus number 1 or 2) -> the eDMX pass-through bus (an
    // EdmxPassThroughBus of the output model) that old controller records kept themselves.
    using ControllerSlot = std::pair<quint32, quint8>;
    std::map<ControllerSlot, std::shared_ptr<Archive::ObjectBase>> controllerEdmxBuses;
    // (controller object id, key) -> the legacy QMZ records (type 258) of old QMZ controllers.
    std::map<ControllerSlot, std::shared_ptr<Archive::ObjectBase>> controllerQmzRecords;
    // Trigger action object id -> the old reference its record carried before it named its
    // object by number: the trigger of "Enqueue Trigger", the page of "Set Touch Page", the
    // content target of "Transition Target" and "Set Content Target Blur".
    std::map<quint32, quint32> actionTriggerReferences;
    std::map<quint32, quint32> actionPageReferences;
    std::map<quint32, quint32> actionContentTargetReferences;

    // DALI interface object id -> its old patch list: (fixture id, DALI address) in list order,
    // fixture id -1 for an empty entry.
    std::map<quint32, std::vector<std::pair<qint32, quint32>>> daliInterfacePatches;
    // Universe object id -> its old patch records: (fixture element key, start, count).
    struct OldPatchRecord {
        quint32 key = 0;
        quint32 start = 0;
        quint32 count = 0;
    };
    std::map<quint32, std::vector<OldPatchRecord>> universePatchRecords;

    void setDaliFixture(quint32 fixtureId);
    bool isDaliFixture(quint32 fixtureId) const;

    // Background elements made from the single backdrop image of old layouts (streams 62 to
    // 302), keyed by (array being read, object number). The older backdrop numbers (streams 13 to
    // 61) go to resources.backgrounds under the same key.
    using SlotKey = std::pair<quint32, quint32>;
    std::map<SlotKey, std::shared_ptr<BackgroundElement>> oldBackgroundElements;
};

// The collector of the load a stream belongs to, or null outside a project load (or when the
// load's collector is the archive's bare one).
std::shared_ptr<LegacyStreamedData> legacyStreamedData(const InStream& in);
// A context value holding a collector (as the archive's collector pointer), for the code that
// starts a load.
QVariant legacyStreamedDataValue(const std::shared_ptr<LegacyStreamedData>& data);
// The object id a reader is reading (context value 0), 0xFFFFFFFF when none is set.
quint32 streamObjectId(const InStream& in);
