#pragma once
// How a timeline element's parameter record plugs into its holder. Every record type is a plain
// value type; TimelineElParameters owns one through the operations table of its type, so that
// the holder never needs to know the record types themselves.
//
// A record type R provides:
//     R();  R(const R&);  R& operator=(const R&);
//     void read(InStream&);            reads the record, branching on the stream version
//     void write(OutStream&) const;    writes the current layout
//     bool operator==(const R&) const  every stored field equal (a NaN is never equal)
//     void mergeMixed(const R& other); differing fields take their mixed markers
//     void applyEdited(const R& edit); fields not at their markers are copied
// and, where it applies:
//     bool contentDiffers(const R&) const;   the types whose output is pre-built
//     ContourParameters* legacyAngleContour();  the contour whose angle old streams stored
//                                               turned (the 2D records of 201, 202, 204, 209, 218)
//     void setLegacyDefaults();        a stored type 0 becomes this record with these values
//     void readLegacyLayout(InStream&);    the layout of old streams that read() does not know
//                                          (type 8 below version 111)
// and the fields the timeline reads and adjusts itself:
//     quint16 textSlot() const; void setTextSlot(quint16);   dynamic text (208): its slot
//     quint32 mediaClipId() const;          media (200): the clip reference, -1 none
//     quint32 stepCount() const; quint32 stepFade() const; void setStepFade(quint32);
//                                           stepped presets (2, 6, 209): steps and per-step fade
//     int daliFadeCode() const;             DALI types (300-303): the DALI fade-time code
//
// The record types register themselves in registerBuiltInElementRecords (ElementRecordTypes.cpp)
// with registerElementRecord<R>(type, ...).

#include <QtCore/QtGlobal>

#include <concepts>

class InStream;
class OutStream;
struct ContourParameters;

struct ElementRecordOps {
    void* (*create)();
    void* (*copy)(const void*);
    void (*assign)(void*, const void*);
    void (*destroy)(void*);
    void (*read)(void*, InStream&);
    void (*write)(const void*, OutStream&);
    bool (*equal)(const void*, const void*);
    void (*mergeMixed)(void*, const void*);
    void (*applyEdited)(void*, const void*);
    bool (*contentDiffers)(const void*, const void*); // null: not a content type
    ContourParameters* (*legacyAngleContour)(void*);  // null: no such contour
    void (*setLegacyDefaults)(void*);                 // null: none
    void (*readLegacyLayout)(void*, InStream&);       // null: none
    quint16 (*textSlot)(const void*);                 // null: none of the fields below
    void (*setTextSlot)(void*, quint16);
    quint32 (*mediaClipId)(const void*);
    quint32 (*stepCount)(const void*);
    quint32 (*stepFade)(const void*);
    void (*setStepFade)(void*, quint32);
    int (*daliFadeCode)(const void*);
};

namespace ElementRecordDetail {

template <class R>
const ElementRecordOps& opsOf()
{
    static const ElementRecordOps ops = [] {
        ElementRecordOps o{};
        o.create = []() -> void* { return new R(); };
        o.copy = [](const void* r) -> void* { return new R(*static_cast<const R*>(r)); };
        o.assign = [](void* a, const void* b) { *static_cast<R*>(a) = *static_cast<const R*>(b); };
        o.destroy = [](void* r) { delete static_cast<R*>(r); };
        o.read = [](void* r, InStream& in) { static_cast<R*>(r)->read(in); };
        o.write = [](const void* r, OutStream& out) { static_cast<const R*>(r)->write(out); };
        o.equal = [](const void* a, const void* b) {
            return bool(*static_cast<const R*>(a) == *static_cast<const R*>(b));
        };
        o.mergeMixed = [](void* a, const void* b) { static_cast<R*>(a)->mergeMixed(*static_cast<const R*>(b)); };
        o.applyEdited = [](void* a, const void* b) { static_cast<R*>(a)->applyEdited(*static_cast<const R*>(b)); };
        if constexpr (requires(const R& r) { { r.contentDiffers(r) } -> std::convertible_to<bool>; })
            o.contentDiffers = [](const void* a, const void* b) {
                return bool(static_cast<const R*>(a)->contentDiffers(*static_cast<const R*>(b)));
            };
        if constexpr (requires(R& r) { { r.legacyAngleContour() } -> std::same_as<ContourParameters*>; })
            o.legacyAngleContour = [](void* r) { return static_cast<R*>(r)->legacyAngleContour(); };
        if constexpr (requires(R& r) { r.setLegacyDefaults(); })
            o.setLegacyDefaults = [](void* r) { static_cast<R*>(r)->setLegacyDefaults(); };
        if constexpr (requires(R& r, InStream& in) { r.readLegacyLayout(in); })
            o.readLegacyLayout = [](void* r, InStream& in) { static_cast<R*>(r)->readLegacyLayout(in); };
        if constexpr (requires(R& r) { r.setTextSlot(quint16(0)); { r.textSlot() } -> std::convertible_to<quint16>; }) {
            o.textSlot = [](const void* r) { return quint16(static_cast<const R*>(r)->textSlot()); };
            o.setTextSlot = [](void* r, quint16 slot) { static_cast<R*>(r)->setTextSlot(slot); };
        }
        if constexpr (requires(const R& r) { { r.mediaClipId() } -> std::convertible_to<quint32>; })
            o.mediaClipId = [](const void* r) { return quint32(static_cast<const R*>(r)->mediaClipId()); };
        if constexpr (requires(R& r) { r.stepCount(); r.stepFade(); r.setStepFade(quint32(0)); }) {
            o.stepCount = [](const void* r) { return quint32(static_cast<const R*>(r)->stepCount()); };
            o.stepFade = [](const void* r) { return quint32(static_cast<const R*>(r)->stepFade()); };
            o.setStepFade = [](void* r, quint32 fade) { static_cast<R*>(r)->setStepFade(fade); };
        }
        if constexpr (requires(const R& r) { { r.daliFadeCode() } -> std::convertible_to<int>; })
            o.daliFadeCode = [](const void* r) { return int(static_cast<const R*>(r)->daliFadeCode()); };
        return o;
    }();
    return ops;
}

} // namespace ElementRecordDetail

// The operations of record type R (one table per type, shared by every type code using it).
template <class R>
const ElementRecordOps* elementRecordOpsOf()
{
    return &ElementRecordDetail::opsOf<R>();
}

// The record operations of an element type code; null when the code carries no record.
const ElementRecordOps* elementRecordOps(qint32 type);

// Installs the operations of a type code and returns the ones it replaces (null when none).
// The built-in records are installed on first use; a record type of a later module, or of a
// test, can be installed in their place at start-up.
const ElementRecordOps* setElementRecordOps(qint32 type, const ElementRecordOps* ops);

template <class R>
void registerElementRecord(qint32 type)
{
    setElementRecordOps(type, elementRecordOpsOf<R>());
}

// Installs the record types of every element type that has one; called once, on first use.
void registerBuiltInElementRecords();
