#pragma once
// The identity of a network node or device: its type (a controller type as an 8-bit value, or a
// device type as a 16-bit value) plus a text part. A copyable value, ordered by type alternative,
// then type value, then text (case-sensitive), so that it can key ordered maps.

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <compare>
#include <cstdint>
#include <variant>

class NodeKey {
public:
    using TypeVariant = std::variant<uint8_t, uint16_t>; // 0: controller type, 1: device type

    static constexpr uint8_t NoControllerType = 255;
    static constexpr uint16_t NoDeviceType = 0xFFFF;

    NodeKey() = default; // no type, no text: a null key
    NodeKey(TypeVariant type, QString text)
        : m_type(type)
        , m_text(std::move(text))
    {
    }

    static NodeKey controller(uint8_t type, const QString& text = {}) { return NodeKey(TypeVariant(std::in_place_index<0>, type), text); }
    static NodeKey device(uint16_t type, const QString& text = {}) { return NodeKey(TypeVariant(std::in_place_index<1>, type), text); }

    const TypeVariant& type() const { return m_type; }
    const QString& text() const { return m_text; }

    // True when the type holds no type (controller 255 or device 0xFFFF) and the text is empty.
    bool isNull() const;

    // Alternative 0: a model other than 255; alternative 1: a type other than 0xFFFF.
    bool hasDeviceType() const;
    // Whether the network view lists the node: every device of another maker, and the maker's
    // controllers and remote devices except models 7, 111, 112 and 113.
    bool isShownInNetworkView() const;
    // Models 7, 10 and 111 to 115 (alternative 0 only).
    bool isSecondGroupModel() const;
    // A controller model (1-10), or a known device type of another maker (1-5).
    bool isControllerOrKnownDevice() const;
    // The type's name: the catalogue's model name (style 1 the short form, 255 the generic
    // "Controller" or "Device", anything else the long form; variant is the edition), or the
    // name of the other maker's device type.
    QString getTypeName(int style = 0, int variant = 0) const;
    // "<type name> (<identity text>)".
    QString getDisplayName(int style = 0) const;
    QString getManufacturerName(int style = 0, int variant = 0) const;

    // Three-way comparison: negative, 0 or positive.
    static int compare(const NodeKey& a, const NodeKey& b);

    friend bool operator==(const NodeKey& a, const NodeKey& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const NodeKey& a, const NodeKey& b) { return compare(a, b) <=> 0; }

private:
    TypeVariant m_type{std::in_place_index<0>, NoControllerType};
    QString m_text;
};

// Orders maps keyed by NodeKey.
struct NodeKeyLess {
    bool operator()(const NodeKey& a, const NodeKey& b) const { return NodeKey::compare(a, b) < 0; }
};

class QDebug;
QDebug operator<<(QDebug debug, const NodeKey& key);

Q_DECLARE_METATYPE(NodeKey)
