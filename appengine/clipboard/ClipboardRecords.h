#pragma once
// The records that copied objects travel in, on the system clipboard and in drag and drop.
//
// Two writing styles:
//   - archive-stream records (MIMEFixture, MIMEPixture, MIMEInterfaceControl, MIMEInterfacePage)
//     go through OutStream / InStream; their classes are registered with the class registry and
//     their type id is also the 16-bit tag in front of each record in a payload;
//   - plain data-stream records (universe, timeline element list, the drag records) are written
//     with QDataStream operators, big-endian, at the stream's default version.
//
// Every reader takes its bytes from an untrusted source (any program can fill the clipboard): a
// record that ends early or holds a wrong tag makes the stream fail (archive streams throw, data
// streams report their status), and no count read from the data sizes an allocation before the
// bytes it claims are known to be there.

#include "archive/ObjectBase.h"
#include "model/NewInterfaceData.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModelKey.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointF>
#include <QtCore/QString>

#include <array>
#include <map>
#include <memory>
#include <vector>

class InStream;
class OutStream;
class QDataStream;
class InterfaceControl;
class Look;

namespace ClipboardMime {
inline constexpr const char* Fixtures = "application/x-com-velmar-fixtures";
inline constexpr const char* Pixtures = "application/x-com-velmar-pixtures";
inline constexpr const char* Universe = "application/x-com-velmar-universe";
inline constexpr const char* InterfaceControls = "application/x-com-velmar-interface-controls";
inline constexpr const char* InterfacePage = "application/x-com-velmar-interface-page";
inline constexpr const char* TimelineElement = "application/x-com-velmar-timeline-element";
inline constexpr const char* SceneFolders = "application/x-com-velmar-scenefolders";
} // namespace ClipboardMime

// Registers the four record classes with the class registry (once; later calls do nothing).
void registerClipboardRecordClasses();

// The most custom property values a record carries: its count field is 8 bits.
inline constexpr std::size_t MaxRecordPropertyValues = 255;

// One placed fixture of a layout, with its fixture.
class MIMEFixture : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 0x8000;
    static constexpr quint32 DaliModelType = 9;
    // The DALI setting bytes of a new fixture.
    static constexpr std::array<quint8, 7> NewDaliSettings{0x00, 0xFE, 0x01, 0xFF, 0x00, 0x07, 0x00};

    quint32 fixtureId = 0xFFFFFFFFu;
    bool instance = false; // not written: set by the paste
    FixtureModelKey modelKey;
    quint32 modelType = 0; // 8 bits on the stream
    quint32 userNumber = 0; // low 16 bits on the stream
    QString name;
    quint32 maximumIntensity = 0;
    quint16 dimmerCurve = 0; // low 8 bits on the stream
    bool panInverted = false;
    bool tiltInverted = false;
    bool panTiltSwapped = false;
    std::array<quint8, 7> daliSettings = NewDaliSettings;
    bool daliEmergencyBallast = false;
    std::map<QString, QString> customValues;
    QPointF position;
    quint16 rotation = 0;
    quint16 elementWidth = 1;
    quint16 elementHeight = 1;
    quint8 planShape = 0;
    bool locked = false;
    quint32 reference = 0xFFFFFFFFu;
    QString comments;
    std::vector<FixtureElement::SlotNames> slotNames; // one map per element of the fixture

    // Fills every field but the instance flag from the fixture instance and its fixture, as
    // committed in the current database. False (the record unchanged) when the instance or its
    // fixture is missing.
    bool fill(quint32 instanceId);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    MIMEFixture* clone() const override { return new MIMEFixture(*this); }
};

// One pixture of a controller layout.
class MIMEPixture : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 0x8003;
    // The key of a pixture: its container number in the low 8 bits (255 = none), its index above.
    static quint32 pixtureKey(quint32 index, qint32 container);
    static qint32 containerOfKey(quint32 key);
    static qint32 indexOfKey(quint32 key);

    FixtureModelKey modelKey;
    quint16 number = 0;
    QPointF position;
    float rotation = 0.0f;

    // Fills the record from the pixture the key names. False (unchanged) when the container or
    // the pixture is missing.
    bool fill(quint32 key);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    MIMEPixture* clone() const override { return new MIMEPixture(*this); }
};

// One touch-interface control.
class MIMEInterfaceControl : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 0x8001;

    quint32 controlId = 0xFFFFFFFFu; // not written
    quint8 controlType = 0;
    // The control the record was read with, or the one looked up when it is written.
    std::shared_ptr<InterfaceControl> control;
    bool keepKeys = false;

    MIMEInterfaceControl() = default;
    MIMEInterfaceControl(quint32 id, bool keep) : controlId(id), keepKeys(keep) {}

    // Writes the control `controlId` as the current database holds it now; without it, the held
    // control, or the empty record.
    void write(OutStream& out) const override;
    // Creates only classes derived from InterfaceControl: any other stored class fails the read.
    void read(InStream& in) override;
    quint32 typeId() const override { return ArchiveTypeId; }
    MIMEInterfaceControl* clone() const override { return new MIMEInterfaceControl(*this); }
};

// One touch-interface page with its controls.
class MIMEInterfacePage : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 0x8002;

    NewInterfacePageData page;
    std::vector<MIMEInterfaceControl> controls;
    bool keepKeys = false;

    // Fills the record from page `pageId` (its settings and one control record per control id).
    bool fill(quint32 pageId);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    MIMEInterfacePage* clone() const override { return new MIMEInterfacePage(*this); }
};

// The patch of one universe.
struct UniverseRecord {
    struct Entry {
        qint32 objectKey = -1; // fixture id, or pixture index
        qint32 element = -1;
        quint8 patchPoint = 0;
        quint16 startAddress = 0;
        quint16 channelCount = 0;
        quint16 elementOffset = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    static constexpr int ChannelCount = 512;
    // Bytes of one entry on the stream.
    static constexpr int EntrySize = 4 + 4 + 1 + 2 + 2 + 2;

    qint32 controllerId = -1;
    std::vector<Entry> entries;
    std::array<quint8, ChannelCount> priorities;
    bool fromQmz = false;

    UniverseRecord() { priorities.fill(255); }
    // Fills from universe `universeId`, its controller and its entries in the patch cache.
    bool fill(quint32 universeId);

    void write(QDataStream& out) const;
    // False (with the stream's status set) when the record is damaged or the data end first.
    bool read(QDataStream& in);
    friend bool operator==(const UniverseRecord&, const UniverseRecord&) = default;
};

// Elements copied from one timeline.
struct TimelineElementList {
    struct Element {
        qint32 index = -1;
        std::vector<qint32> rowOffsets; // ascending, relative to the base row
        QByteArray content;
        qint32 startTime = 0;
        qint32 endTime = 0;
        qint32 fadeIn = 0;
        qint32 fadeOut = 0;
        QString label;
        friend bool operator==(const Element&, const Element&) = default;
    };

    qint32 baseRow = 0;
    qint32 sourceTimeline = -1;
    std::vector<Element> elements; // by first row offset, then start time

    // Adds one element where the order puts it: before any element equal in both keys.
    void add(Element element);

    void write(QDataStream& out) const;
    bool read(QDataStream& in);
    friend bool operator==(const TimelineElementList&, const TimelineElementList&) = default;
};

// What one drag of a custom preset, a media clip or a static scene carries.
struct CustomPresetDragRecord {
    static constexpr quint32 ArrayId = 10;
    QString name;
    QString script;
    qint32 objectIndex = -1;
    // Fills from the object the key names when its array is this record's; false (unchanged)
    // otherwise or when the object is missing.
    bool fill(quint32 databaseId, quint32 arrayId, quint32 objectIndex);
    void write(QDataStream& out) const;
    bool read(QDataStream& in);
};

struct MediaClipDragRecord {
    static constexpr quint32 ArrayId = 7;
    QString name;
    QString resourcePath;
    qint32 objectIndex = -1;
    bool fill(quint32 databaseId, quint32 arrayId, quint32 objectIndex);
    void write(QDataStream& out) const;
    bool read(QDataStream& in);
};

struct StaticSceneDragRecord {
    static constexpr quint32 ArrayId = 6;
    QString name;
    QByteArray look; // one look record (tag 173) in the binary archive form
    std::map<QString, QString> customValues;
    qint32 objectIndex = -1;
    bool fill(quint32 databaseId, quint32 arrayId, quint32 objectIndex);
    void write(QDataStream& out) const;
    bool read(QDataStream& in);
    // The look the record carries; false (unchanged) when its bytes are damaged.
    bool readLook(Look& look) const;
};

// Bytes a QDataStream on a device can still read; -1 when the device is sequential.
qint64 bytesLeft(const QDataStream& in);
