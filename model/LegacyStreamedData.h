#pragma once
// The collector of data met in streams of old versions while a project loads. Object readers
// fill it (through the stream's context value 2) and the load fix-ups consume it afterwards.
// Readers of other model types add the fields they fill here.

#include "archive/Stream.h"

#include <QtCore/QMetaType>

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <memory>

struct LegacyStreamedData {
    // The context index under which a load puts its collector.
    static constexpr int ContextIndex = 2;

    // Adjustment numbers whose masks are in the old form.
    boost::dynamic_bitset<unsigned long> oldAdjustmentMasks;
    // Set by the web-interface reader for old streams that carried web-interface entries.
    bool webInterface = false;
    // Media clip object id -> old resource number (streams of versions 15 to 61).
    std::map<quint32, quint32> mediaClipResources;
    // Fixture object ids of DALI fixtures; grows as bits are set.
    boost::dynamic_bitset<unsigned long> daliFixtures;
};

Q_DECLARE_METATYPE(std::shared_ptr<LegacyStreamedData>)

// The collector of the load a stream belongs to, or null outside a project load.
std::shared_ptr<LegacyStreamedData> legacyStreamedData(const InStream& in);
// A context value holding a collector, for the code that starts a load.
QVariant legacyStreamedDataValue(const std::shared_ptr<LegacyStreamedData>& data);
