#include "interface/SkinProperty.h"

#include "archive/Stream.h"
#include "model/ArchiveTypes.h"

// The registry makes blank properties of each kind (as records, the whole stored form).
MODEL_REGISTER_RECORD(IntSkinProperty)
MODEL_REGISTER_RECORD(DoubleSkinProperty)
MODEL_REGISTER_RECORD(BoolSkinProperty)
MODEL_REGISTER_RECORD(StringSkinProperty)
MODEL_REGISTER_RECORD(ColourSkinProperty)
MODEL_REGISTER_RECORD(ImageSkinProperty)

SkinProperty::SkinProperty(const QString& key, const QString& displayName, const QVariant& value,
                           bool shownInEditor)
    : m_key(key)
    , m_displayName(displayName)
    , m_value(value)
    , m_shownInEditor(shownInEditor)
{
}

SkinProperty::~SkinProperty() = default;

void SkinProperty::assign(const SkinProperty& other)
{
    m_key = other.m_key;
    m_displayName = other.m_displayName;
    m_value = other.m_value;
}

void SkinProperty::readBase(InStream& in)
{
    in >> m_key >> m_displayName >> m_value;
}

void SkinProperty::writeBase(OutStream& out) const
{
    out << m_key << m_displayName << m_value;
}

std::unique_ptr<SkinProperty> SkinProperty::copy() const
{
    std::unique_ptr<SkinProperty> result = createSkinProperty(kind());
    if (result)
        result->assign(*this);
    return result;
}

// ---- Int ----------------------------------------------------------------------------------------

IntSkinProperty::IntSkinProperty(const QString& key, const QString& displayName,
                                 const QVariant& value, const QString& unit, qint32 minimum,
                                 qint32 maximum, const QString& specialValueText,
                                 bool shownInEditor)
    : SkinProperty(key, displayName, value, shownInEditor)
    , m_unit(unit)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_specialValueText(specialValueText)
{
}

void IntSkinProperty::read(InStream& in)
{
    readBase(in);
    in >> m_unit >> m_minimum >> m_maximum >> m_specialValueText;
}

void IntSkinProperty::write(OutStream& out) const
{
    writeBase(out);
    out << m_unit << m_minimum << m_maximum << m_specialValueText;
}

void IntSkinProperty::assign(const SkinProperty& other)
{
    SkinProperty::assign(other);
    if (const auto* source = dynamic_cast<const IntSkinProperty*>(&other)) {
        m_unit = source->m_unit;
        m_minimum = source->m_minimum;
        m_maximum = source->m_maximum;
        m_specialValueText = source->m_specialValueText;
    }
}

// ---- Double -------------------------------------------------------------------------------------

DoubleSkinProperty::DoubleSkinProperty(const QString& key, const QString& displayName,
                                       const QVariant& value, const QString& unit,
                                       bool shownInEditor, double minimum, double maximum,
                                       double singleStep)
    : SkinProperty(key, displayName, value, shownInEditor)
    , m_unit(unit)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_singleStep(singleStep)
{
}

void DoubleSkinProperty::read(InStream& in)
{
    readBase(in);
    in >> m_unit >> m_minimum >> m_maximum >> m_singleStep;
}

void DoubleSkinProperty::write(OutStream& out) const
{
    writeBase(out);
    out << m_unit << m_minimum << m_maximum << m_singleStep;
}

void DoubleSkinProperty::assign(const SkinProperty& other)
{
    SkinProperty::assign(other);
    if (const auto* source = dynamic_cast<const DoubleSkinProperty*>(&other)) {
        m_unit = source->m_unit;
        m_minimum = source->m_minimum;
        m_maximum = source->m_maximum;
        m_singleStep = source->m_singleStep;
    }
}

// ---- by kind ------------------------------------------------------------------------------------

std::unique_ptr<SkinProperty> createSkinProperty(int kind)
{
    switch (kind) {
    case SkinPropertyKind::Int:
        return std::make_unique<IntSkinProperty>();
    case SkinPropertyKind::Double:
        return std::make_unique<DoubleSkinProperty>();
    case SkinPropertyKind::Bool:
        return std::make_unique<BoolSkinProperty>();
    case SkinPropertyKind::String:
        return std::make_unique<StringSkinProperty>();
    case SkinPropertyKind::Colour:
        return std::make_unique<ColourSkinProperty>();
    case SkinPropertyKind::Image:
        return std::make_unique<ImageSkinProperty>();
    default:
        return nullptr;
    }
}
