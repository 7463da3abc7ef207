#pragma once
// Data that travels from the load of an old project to the repair pass after it: what the
// readers of old stream versions set aside (LegacyStreamedData, handed to them as context value
// 2 of the read streams), the resource references of projects that predate resource UUIDs,
// and the results of the repair pass kept until the project is activated.

#include "archive/ObjectBase.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <map>
#include <memory>
#include <utility>

// Layout backgrounds and media clips of projects of data version 61 or older, which referred to
// their files through integer keys.
struct LegacyResourceReferences {
    struct Background {
        int key = -1;
        quint8 scaleMode = 0;
    };
    // Owner (array id, object id): (23, layout id) for a layout, (0, 0) for the project.
    std::map<std::pair<quint32, Archive::ObjectId>, Background> backgrounds;
    // Media clip object id -> legacy key.
    std::map<Archive::ObjectId, int> mediaClips;
};

// Filled by the readers of old stream versions; each reader keeps what it sets aside under a
// name of its own until the repair pass takes it. The project model's readers keep their share
// in the model's collector (LegacyStreamedData), derived from this one; the model supplies it
// through setLegacyStreamedDataFactory, so that a load makes the whole collector.
struct LegacyStreamedDataBase {
    virtual ~LegacyStreamedDataBase() = default;

    LegacyResourceReferences resources;
    std::map<QString, QVariant> values;
    std::map<QString, QVariantList> lists;
};

using LegacyStreamedDataPtr = std::shared_ptr<LegacyStreamedDataBase>;
Q_DECLARE_METATYPE(LegacyStreamedDataPtr)

using LegacyStreamedDataFactory = LegacyStreamedDataPtr (*)();
// Replaces what a load makes to collect old data (the base collector when none is set).
void setLegacyStreamedDataFactory(LegacyStreamedDataFactory factory);
// A new collector for one load.
LegacyStreamedDataPtr makeLegacyStreamedData();

// The context value a reader finds at index 2 of its stream, as the shared record (empty when
// the value holds something else).
LegacyStreamedDataPtr legacyStreamedData(const QVariant& contextValue);

// Results of the repair pass after a load, handed over when the project is activated.
struct PostLoadHandover {
    std::map<QString, QVariant> values;
    std::map<QString, QStringList> messages;
};
