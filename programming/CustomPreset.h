#pragma once
// A user-written effect preset: a Lua script that renders frames and the typed properties it
// declares. Timeline elements keep their own values of those properties in step with the preset.

#include "programming/ColourGradient.h"

#include "archive/ObjectBase.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <limits>
#include <map>
#include <set>
#include <utility>

class CustomPreset : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 182;
    static constexpr quint32 ArrayId = 10;
    static constexpr quint32 Capacity = 256;

    enum Kind : qint32 {
        Boolean = 0,
        Integer = 1,
        Float = 2,
        Colour = 3,
        Gradient = 4,
        NoKind = 5,
    };

    // One declared property with its value (or, in an element, the element's value).
    struct Property {
        static constexpr quint32 ArchiveTypeId = 184;

        quint16 order = 0;
        qint32 kind = NoKind;
        bool boolValue = false;
        qint32 intValue = 0;
        qint32 intMinimum = -2147483647 - 1;
        qint32 intMaximum = 2147483647;
        qint32 intStep = 1;
        double floatValue = 0.0;
        double floatMinimum = -std::numeric_limits<double>::infinity();
        double floatMaximum = std::numeric_limits<double>::infinity();
        quint8 floatResolution = 2;
        quint8 red = 0;
        quint8 green = 0;
        quint8 blue = 0;
        ColourGradient gradient;
        // Multi-selection only: true while every selected object holds the same value.
        bool uniform = true;

        void read(InStream& in);
        void write(OutStream& out) const;

        // Equal order and kind, a kind of 0 to 4, and equal values of that kind (NaN never equal).
        friend bool operator==(const Property& a, const Property& b);
        // Different order or kind, or a differing value of a kind 0 to 4.
        bool differs(const Property& other) const;
    };

    // Property name -> property, in case-sensitive name order.
    struct Properties : std::map<QString, Property> {
        static constexpr quint32 ArchiveTypeId = 183;

        void read(InStream& in);
        void write(OutStream& out) const;

        // True when the sizes differ or an entry differs in name or by property equality.
        bool differs(const Properties& other) const;
        // Rebuilds an element's set from the preset's declarations: an entry the user edited
        // (its name and kind in `edited`) keeps its value, every other entry takes the
        // declaration's default; the ranges always come from the declaration. Always true.
        static bool syncWithDeclarations(Properties& element, const Properties& declarations,
                                         const std::set<std::pair<QString, qint32>>& edited);
        // Clears the uniform flag of every property the other set lacks or holds differently.
        void mergeUniform(const Properties& other);
        // Rebuilds the target from an edit: uniform properties from the edit, the others as the
        // target had them (when it had them).
        static void applyUniform(Properties& target, const Properties& edited);
    };

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    CustomPreset* clone() const override { return new CustomPreset(*this); }

    QString getUserName() const { return m_name; }
    // Line feeds become spaces.
    void setUserName(const QString& name);

    QString source;
    // What the script editor compiled; copied with the object, never stored.
    QByteArray compiled;
    Properties properties;

private:
    QString m_name;
};
