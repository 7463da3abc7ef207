#pragma once
// The transforms an interaction binding can put between its source value and its target
// property: small converters from one kind of value to another. This family fixes the classes,
// their archive type ids, the kinds they accept and produce, and the texts under which the
// interface lists and edits them. Two transforms may share a name ("Toggle", "Advance",
// "Mapping"); they are told apart by their kinds.
//
// A binding holds its transform as a polymorphic member: framed with the transform's type id, or
// the NULL frame when it has none (writeTransform / readTransform).

#include "model/FamilyHolder.h"

#include <QtCore/QString>

#include <memory>

class InteractionTransformDefinition {
public:
    // Kinds of values a transform accepts or produces.
    enum ValueKind : quint32 { OnOff = 2, Number = 3, Level = 4, TagValue = 5, SceneValue = 6 };

    struct MetaData {
        quint32 inputKind;
        quint32 outputKind;
        QString (*getName)();
        QString (*getDescription)();
        QString (*getEditPrompt)();
    };

    InteractionTransformDefinition() = default;
    InteractionTransformDefinition(const InteractionTransformDefinition&) = default;
    InteractionTransformDefinition& operator=(const InteractionTransformDefinition&) = default;
    virtual ~InteractionTransformDefinition();

    // The parameters a transform keeps belong to the interaction model; the definitions here
    // store none.
    virtual void read(InStream& in);
    virtual void write(OutStream& out) const;
    virtual quint32 typeId() const = 0;
    virtual std::shared_ptr<InteractionTransformDefinition> clone() const = 0;
    // The descriptor of the object's class.
    virtual const MetaData& classMetaData() const = 0;
};

namespace InteractionTransforms {
// The descriptor of a registered transform type id; null for any other id.
const InteractionTransformDefinition::MetaData* metaDataOf(quint32 typeId);

// A binding's transform member.
void writeTransform(OutStream& out, const InteractionTransformDefinition* transform);
std::shared_ptr<InteractionTransformDefinition> readTransform(InStream& in);
} // namespace InteractionTransforms

#define INTERACTION_TRANSFORM_CLASS(Class, Id) \
    class Class : public InteractionTransformDefinition { \
    public: \
        static constexpr quint32 ArchiveTypeId = Id; \
        static const MetaData& metaData(); \
        quint32 typeId() const override { return ArchiveTypeId; } \
        std::shared_ptr<InteractionTransformDefinition> clone() const override \
        { \
            return std::make_shared<Class>(*this); \
        } \
        const MetaData& classMetaData() const override { return metaData(); } \
    };

INTERACTION_TRANSFORM_CLASS(FlipBoolTransformDefinition, 691)
INTERACTION_TRANSFORM_CLASS(FractionPairTransformDefinition, 524)
INTERACTION_TRANSFORM_CLASS(FractionRaiseLowerTransformDefinition, 530)
INTERACTION_TRANSFORM_CLASS(FractionThresholdTransformDefinition, 525)
INTERACTION_TRANSFORM_CLASS(SceneAdvanceTransformDefinition, 552)
INTERACTION_TRANSFORM_CLASS(SceneEqualityTransformDefinition, 526)
INTERACTION_TRANSFORM_CLASS(SceneLookupTransformDefinition, 570)
INTERACTION_TRANSFORM_CLASS(SceneNumberTransformDefinition, 572)
INTERACTION_TRANSFORM_CLASS(ScenePairTransformDefinition, 527)
INTERACTION_TRANSFORM_CLASS(TagAdvanceTransformDefinition, 551)
INTERACTION_TRANSFORM_CLASS(TagEqualityTransformDefinition, 528)
INTERACTION_TRANSFORM_CLASS(TagFractionTransformDefinition, 585)
INTERACTION_TRANSFORM_CLASS(TagLookupTransformDefinition, 622)
INTERACTION_TRANSFORM_CLASS(TagPairTransformDefinition, 529)

#undef INTERACTION_TRANSFORM_CLASS
