#pragma once
// A binding ties a source property to a target property and may carry a transform that turns a
// value of the source's kind into one of the target's. The program stores, reads, writes and
// copies bindings; it does not evaluate them.

#include "interactions/InteractionPropertyRegistry.h"

#include "model/InteractionTransforms.h"

#include <memory>

class InteractionBinding : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 522;
    static constexpr quint32 ArrayId = 53;

    // Opening and closing tag 521 around each key, then the transform framed by its type id (or
    // the NULL frame). A transform frame of any class outside the transform family is refused.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    // Copies both keys and shares the transform object (it is not cloned).
    InteractionBinding* clone() const override { return new InteractionBinding(*this); }

    const InteractionPropertyKey& source() const { return m_source; }
    const InteractionPropertyKey& target() const { return m_target; }
    // A key that is not valid clears the transform.
    void setSource(const InteractionPropertyKey& key);
    void setTarget(const InteractionPropertyKey& key);
    bool hasValidSource() const { return m_source.isValid(); }
    bool hasValidTarget() const { return m_target.isValid(); }
    bool isValid() const { return hasValidSource() && hasValidTarget(); }

    const std::shared_ptr<InteractionTransformDefinition>& transform() const { return m_transform; }
    void setTransform(std::shared_ptr<InteractionTransformDefinition> transform) { m_transform = std::move(transform); }

private:
    InteractionPropertyKey m_source;
    InteractionPropertyKey m_target;
    std::shared_ptr<InteractionTransformDefinition> m_transform;
};
