#pragma once
// One typed look value of a skin (a colour, a size, a font flag, an image, ...), with the editor
// metadata of its kind. Skin properties are plain values owned by a skin or by a catalogue table;
// they are not archive objects, although each kind has an archive type id.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class InStream;
class OutStream;

namespace SkinPropertyKind {
inline constexpr int Int = 1;
inline constexpr int Double = 2;
inline constexpr int Bool = 3;
inline constexpr int String = 4;
inline constexpr int Colour = 5;
inline constexpr int Image = 6;
} // namespace SkinPropertyKind

class SkinProperty {
public:
    // The record in which a skin keeps a property's key, display name and value (abstract in the
    // class registry).
    static constexpr quint32 ArchiveTypeId = 151;

    // A blank property: empty key and display name, no value, shown in the editor.
    SkinProperty() = default;
    SkinProperty(const QString& key, const QString& displayName, const QVariant& value,
                 bool shownInEditor = true);

    // The property's whole stored form: key, display name, value, then the kind's metadata.
    virtual void read(InStream& in) = 0;
    virtual void write(OutStream& out) const = 0;
    virtual quint32 typeId() const = 0;
    virtual ~SkinProperty();
    virtual int kind() const = 0;
    // Copies key, display name and value, and the editor metadata when the source is of the same
    // kind. The shownInEditor flag is never copied.
    virtual void assign(const SkinProperty& other);

    // The part of the stored form that a skin keeps: key, display name and value only.
    void readBase(InStream& in);
    void writeBase(OutStream& out) const;

    // A new property of the same kind assigned from this one (so shown in the editor).
    std::unique_ptr<SkinProperty> copy() const;

    const QString& key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    const QString& displayName() const { return m_displayName; }
    void setDisplayName(const QString& name) { m_displayName = name; }
    // A null QVariant means "no value".
    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }
    bool shownInEditor() const { return m_shownInEditor; }
    void setShownInEditor(bool shown) { m_shownInEditor = shown; }

protected:
    // Only whole properties of one kind copy (the class registry's records copy that way); code
    // that copies a property of unknown kind uses copy().
    SkinProperty(const SkinProperty&) = default;
    SkinProperty& operator=(const SkinProperty&) = default;

private:
    QString m_key;
    QString m_displayName;
    QVariant m_value;
    bool m_shownInEditor = true;
};

// A number of pixels or milliseconds; edited in a spin box.
class IntSkinProperty : public SkinProperty {
public:
    static constexpr quint32 ArchiveTypeId = 152;

    IntSkinProperty() = default;
    IntSkinProperty(const IntSkinProperty&) = default;
    IntSkinProperty& operator=(const IntSkinProperty&) = default;
    IntSkinProperty(const QString& key, const QString& displayName, const QVariant& value,
                    const QString& unit, qint32 minimum, qint32 maximum,
                    const QString& specialValueText, bool shownInEditor = true);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    int kind() const override { return SkinPropertyKind::Int; }
    void assign(const SkinProperty& other) override;

    const QString& unit() const { return m_unit; }
    qint32 minimum() const { return m_minimum; }
    qint32 maximum() const { return m_maximum; }
    const QString& specialValueText() const { return m_specialValueText; }

private:
    QString m_unit;
    qint32 m_minimum = 0;
    qint32 m_maximum = 99;
    QString m_specialValueText;
};

// A gradient stop position or an opacity; edited in a double spin box.
class DoubleSkinProperty : public SkinProperty {
public:
    static constexpr quint32 ArchiveTypeId = 153;

    DoubleSkinProperty() = default;
    DoubleSkinProperty(const DoubleSkinProperty&) = default;
    DoubleSkinProperty& operator=(const DoubleSkinProperty&) = default;
    DoubleSkinProperty(const QString& key, const QString& displayName, const QVariant& value,
                       const QString& unit, bool shownInEditor, double minimum, double maximum,
                       double singleStep);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    int kind() const override { return SkinPropertyKind::Double; }
    void assign(const SkinProperty& other) override;

    const QString& unit() const { return m_unit; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double singleStep() const { return m_singleStep; }

private:
    QString m_unit;
    double m_minimum = 0.0;
    double m_maximum = 99.0;
    double m_singleStep = 1.0;
};

// The kinds without metadata of their own.
template <int Kind, quint32 TypeId>
class PlainSkinProperty : public SkinProperty {
public:
    static constexpr quint32 ArchiveTypeId = TypeId;

    using SkinProperty::SkinProperty;
    PlainSkinProperty() = default;
    PlainSkinProperty(const PlainSkinProperty&) = default;
    PlainSkinProperty& operator=(const PlainSkinProperty&) = default;

    void read(InStream& in) override { readBase(in); }
    void write(OutStream& out) const override { writeBase(out); }
    quint32 typeId() const override { return TypeId; }
    int kind() const override { return Kind; }
};

class BoolSkinProperty : public PlainSkinProperty<SkinPropertyKind::Bool, 154> {
public:
    using PlainSkinProperty::PlainSkinProperty;
};

class StringSkinProperty
    : public PlainSkinProperty<SkinPropertyKind::String, 155> {
public:
    using PlainSkinProperty::PlainSkinProperty;
};

// A colour text: a colour name or "#" and six hexadecimal digits.
class ColourSkinProperty
    : public PlainSkinProperty<SkinPropertyKind::Colour, 156> {
public:
    using PlainSkinProperty::PlainSkinProperty;
};

// The key of a skin image of the theme, an image path, or nothing.
class ImageSkinProperty
    : public PlainSkinProperty<SkinPropertyKind::Image, 157> {
public:
    using PlainSkinProperty::PlainSkinProperty;
};

// A new blank property of a kind code 1 to 6; null for any other code.
std::unique_ptr<SkinProperty> createSkinProperty(int kind);
