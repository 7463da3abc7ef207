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

Q_DECLARE_METATYPE(NodeKey)
