#include "programming/TimelineElParameters.h"

#include "programming/ContourParameters.h"
#include "programming/ElementColours.h"

#include "archive/Stream.h"

#include <QtCore/QCoreApplication>

#include <map>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// Record operations by type code

namespace {

std::map<qint32, const ElementRecordOps*>& recordTable()
{
    static std::map<qint32, const ElementRecordOps*> table;
    return table;
}

// Set while the built-in records install themselves, so that their installation does not wait
// for itself.
thread_local bool installingBuiltIns = false;

void ensureBuiltInRecords()
{
    static std::once_flag once;
    if (installingBuiltIns)
        return;
    std::call_once(once, [] {
        installingBuiltIns = true;
        registerBuiltInElementRecords();
        installingBuiltIns = false;
    });
}

} // namespace

const ElementRecordOps* elementRecordOps(qint32 type)
{
    ensureBuiltInRecords();
    const auto& table = recordTable();
    const auto found = table.find(type);
    return found == table.end() ? nullptr : found->second;
}

const ElementRecordOps* setElementRecordOps(qint32 type, const ElementRecordOps* ops)
{
    // Installing the built-in records first keeps a later installation from being replaced by
    // them on first use.
    ensureBuiltInRecords();
    auto& table = recordTable();
    const ElementRecordOps* previous = nullptr;
    const auto found = table.find(type);
    if (found != table.end())
        previous = found->second;
    if (ops)
        table[type] = ops;
    else if (found != table.end())
        table.erase(found);
    return previous;
}

// ---------------------------------------------------------------------------------------------
// The holder

TimelineElParameters::TimelineElParameters(const TimelineElParameters& other)
{
    *this = other;
}

TimelineElParameters& TimelineElParameters::operator=(const TimelineElParameters& other)
{
    if (&other == this)
        return *this;
    setType(other.m_type);
    m_presetNumber = other.m_presetNumber;
    if (m_record && other.m_record && m_ops == other.m_ops)
        m_ops->assign(m_record, other.m_record);
    return *this;
}

TimelineElParameters::~TimelineElParameters()
{
    release();
}

void TimelineElParameters::release()
{
    if (m_record)
        m_ops->destroy(m_record);
    m_record = nullptr;
    m_ops = nullptr;
}

void TimelineElParameters::setType(qint32 type)
{
    if (type == m_type)
        return;
    release();
    m_type = type;
    m_presetNumber = -1;
    if (type == -1)
        return;
    m_ops = elementRecordOps(type);
    if (m_ops)
        m_record = m_ops->create();
}

void TimelineElParameters::read(InStream& in)
{
    const quint16 v = in.version();
    if (v >= 100) {
        quint32 stored = 0;
        in >> stored;
        setType(qint32(stored));
    }
    if (v >= 100 && v <= 350)
        setLegacyColours(in, readColourList(in));
    if (v >= 352) {
        qint16 number = -1;
        in >> number;
        m_presetNumber = number;
    }

    if (m_type == 0) {
        // A stored type 0 is a colour element with the old defaults.
        setType(11);
        if (m_record && m_ops->setLegacyDefaults)
            m_ops->setLegacyDefaults(m_record);
        return;
    }
    if (!m_record)
        return;
    if (m_type == 8 && v < 111 && m_ops->readLegacyLayout)
        m_ops->readLegacyLayout(m_record, in);
    else
        m_ops->read(m_record, in);

    if (v <= 438 && hasLegacyContourAngle(m_type) && m_ops->legacyAngleContour) {
        ContourParameters* contour = m_ops->legacyAngleContour(m_record);
        if (contour && contour->kind <= 8 && ContourParameters::isShapeKind(contour->kind))
            contour->angle = turnLegacyAngle(contour->angle);
    }
}

void TimelineElParameters::write(OutStream& out) const
{
    out << quint32(m_type) << m_presetNumber;
    if (m_record)
        m_ops->write(m_record, out);
}

bool operator==(const TimelineElParameters& a, const TimelineElParameters& b)
{
    if (a.m_type != b.m_type || !a.m_record || !b.m_record || a.m_ops != b.m_ops)
        return false;
    return a.m_ops->equal(a.m_record, b.m_record);
}

void TimelineElParameters::mergeMixed(const TimelineElParameters& other)
{
    if (m_presetNumber != other.m_presetNumber)
        m_presetNumber = -1;
    if (m_record && other.m_record && m_ops == other.m_ops)
        m_ops->mergeMixed(m_record, other.m_record);
}

void TimelineElParameters::applyEdited(const TimelineElParameters& edited)
{
    if (edited.m_presetNumber != -1 && edited.m_presetNumber != m_presetNumber)
        m_presetNumber = edited.m_presetNumber;
    if (m_record && edited.m_record && m_ops == edited.m_ops)
        m_ops->applyEdited(m_record, edited.m_record);
}

bool TimelineElParameters::contentDiffers(const TimelineElParameters& other) const
{
    if (!isContentElementType(m_type) || !m_record || !other.m_record || m_ops != other.m_ops
        || !m_ops->contentDiffers)
        return false;
    return m_ops->contentDiffers(m_record, other.m_record);
}

// ---------------------------------------------------------------------------------------------
// Type names and categories

namespace {

struct TypeName {
    qint32 type;
    const char* name;
    const char* disambiguation;
};

constexpr const char* StaticPreset = "Static Preset Type";
constexpr const char* TwoDPreset = "2D Preset Type";
constexpr const char* DaliPreset = "Dali Preset Type";

constexpr TypeName typeNames[] = {
    {1, QT_TRANSLATE_NOOP("QObject", "Gradient"), StaticPreset},
    {2, QT_TRANSLATE_NOOP("QObject", "Random"), StaticPreset},
    {3, QT_TRANSLATE_NOOP("QObject", "Rainbow"), StaticPreset},
    {4, QT_TRANSLATE_NOOP("QObject", "Strobe"), StaticPreset},
    {5, QT_TRANSLATE_NOOP("QObject", "Sparkle"), StaticPreset},
    {6, QT_TRANSLATE_NOOP("QObject", "Chase"), StaticPreset},
    {7, QT_TRANSLATE_NOOP("QObject", "Wave"), StaticPreset},
    {8, QT_TRANSLATE_NOOP("QObject", "White"), StaticPreset},
    {9, QT_TRANSLATE_NOOP("QObject", "Flicker"), StaticPreset},
    {10, QT_TRANSLATE_NOOP("QObject", "Hue Fade"), StaticPreset},
    {11, QT_TRANSLATE_NOOP("QObject", "Colour"), StaticPreset},
    {12, QT_TRANSLATE_NOOP("QObject", "Burst"), nullptr},
    {13, QT_TRANSLATE_NOOP("QObject", "Crossfade"), nullptr},
    {14, QT_TRANSLATE_NOOP("QObject", "Direct Colour"), StaticPreset},
    {15, QT_TRANSLATE_NOOP("QObject", "Recording"), nullptr},
    {100, QT_TRANSLATE_NOOP("QObject", "Scene"), TwoDPreset},
    {200, QT_TRANSLATE_NOOP("QObject", "Media"), nullptr},
    {201, QT_TRANSLATE_NOOP("QObject", "2D Rainbow"), nullptr},
    {202, QT_TRANSLATE_NOOP("QObject", "2D Gradient"), nullptr},
    {203, QT_TRANSLATE_NOOP("QObject", "Starfield"), TwoDPreset},
    {204, QT_TRANSLATE_NOOP("QObject", "2D Wave"), nullptr},
    {205, QT_TRANSLATE_NOOP("QObject", "Live Video"), nullptr},
    {206, QT_TRANSLATE_NOOP("QObject", "Custom"), TwoDPreset},
    {207, QT_TRANSLATE_NOOP("QObject", "Perlin Noise"), nullptr},
    {208, QT_TRANSLATE_NOOP("QObject", "Text"), nullptr},
    {209, QT_TRANSLATE_NOOP("QObject", "2D Chase"), nullptr},
    {210, QT_TRANSLATE_NOOP("QObject", "Particle"), TwoDPreset},
    {211, QT_TRANSLATE_NOOP("QObject", "Fireflies"), TwoDPreset},
    {212, QT_TRANSLATE_NOOP("QObject", "Nebula"), TwoDPreset},
    {213, QT_TRANSLATE_NOOP("QObject", "Bubbles"), TwoDPreset},
    {214, QT_TRANSLATE_NOOP("QObject", "Tiles"), nullptr},
    {215, QT_TRANSLATE_NOOP("QObject", "Cells"), nullptr},
    {216, QT_TRANSLATE_NOOP("QObject", "Bokeh"), nullptr},
    {217, QT_TRANSLATE_NOOP("QObject", "Ripple"), nullptr},
    {218, QT_TRANSLATE_NOOP("QObject", "2D Burst"), nullptr},
    {219, QT_TRANSLATE_NOOP("QObject", "Gradient Mesh"), nullptr},
    {300, QT_TRANSLATE_NOOP("QObject", "Set Level"), DaliPreset},
    {301, QT_TRANSLATE_NOOP("QObject", "Recall Scene"), DaliPreset},
    {302, QT_TRANSLATE_NOOP("QObject", "Set RGB Colour"), DaliPreset},
    {303, QT_TRANSLATE_NOOP("QObject", "Set Colour Temperature"), DaliPreset},
};

} // namespace

QString timelineElementTypeName(qint32 type)
{
    for (const TypeName& entry : typeNames)
        if (entry.type == type)
            return QCoreApplication::translate("QObject", entry.name, entry.disambiguation);
    return {};
}

int timelineElementCategory(qint32 type)
{
    const quint32 t = quint32(type);
    if (t <= 15)
        return 0;
    if (t == 100)
        return 2;
    if (t == 200)
        return 3;
    if (t == 206)
        return 5;
    if (t >= 201 && t <= 219)
        return 1;
    if (t >= 300 && t <= 303)
        return 4;
    return 6;
}

bool isTwoDElementType(qint32 type)
{
    return type >= 200 && type < 220;
}

bool isContentElementType(qint32 type)
{
    switch (type) {
    case 15:
    case 200:
    case 203:
    case 206:
    case 207:
    case 210:
    case 211:
    case 212:
    case 213:
    case 215:
    case 216:
    case 217:
    case 219:
        return true;
    default:
        return false;
    }
}

bool hasLegacyContourAngle(qint32 type)
{
    return type == 201 || type == 202 || type == 204 || type == 209 || type == 218;
}

quint16 turnLegacyAngle(quint16 angle)
{
    return quint16((450 - int(angle)) % 360);
}

// ---------------------------------------------------------------------------------------------
// Row classes

namespace {

struct TargetClassRegistry {
    std::map<quint32, boost::dynamic_bitset<>> typesOfClass;
    std::map<quint32, boost::dynamic_bitset<>> classesOfType;

    void add(quint32 type, quint32 targetClass)
    {
        auto& types = typesOfClass[targetClass];
        if (types.size() <= type)
            types.resize(type + 1);
        types.set(type);
        auto& classes = classesOfType[type];
        if (classes.size() <= targetClass)
            classes.resize(targetClass + 1);
        classes.set(targetClass);
    }
};

TargetClassRegistry& targetClasses()
{
    static TargetClassRegistry registry = [] {
        TargetClassRegistry r;
        for (quint32 type = 1; type <= 15; ++type)
            r.add(type, 0);
        for (quint32 type : {2, 3, 4, 5, 8, 9, 10, 11, 13, 15, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209,
                             210, 211, 213, 214, 215, 216, 217, 218, 219})
            r.add(type, 1);
        r.add(100, 2);
        for (quint32 type : {300, 301, 302, 303})
            r.add(type, 3);
        for (quint32 type : {2, 3, 4, 5, 6, 8, 10, 11, 13, 200, 201, 202, 203, 204, 205, 207, 208, 209, 210, 211,
                             212, 213, 214, 218, 219})
            r.add(type, 4);
        for (quint32 targetClass : {0, 1, 4})
            r.add(0, targetClass);
        return r;
    }();
    return registry;
}

} // namespace

void registerElementTargetClass(quint32 type, quint32 targetClass)
{
    targetClasses().add(type, targetClass);
}

bool elementTypeHasTargetClass(quint32 type, qint32 targetClass)
{
    const auto& registry = targetClasses();
    const auto found = registry.typesOfClass.find(quint32(targetClass));
    if (targetClass < 0 || found == registry.typesOfClass.end() || type >= found->second.size())
        return false;
    return found->second.test(type);
}

const boost::dynamic_bitset<>& elementTargetClasses(quint32 type)
{
    static const boost::dynamic_bitset<> none;
    const auto& registry = targetClasses();
    const auto found = registry.classesOfType.find(type);
    return found == registry.classesOfType.end() ? none : found->second;
}
