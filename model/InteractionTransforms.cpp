#include "model/InteractionTransforms.h"

#include <QtCore/QCoreApplication>

InteractionTransformDefinition::~InteractionTransformDefinition() = default;

void InteractionTransformDefinition::read(InStream&) {}

void InteractionTransformDefinition::write(OutStream&) const {}

#define TRANSFORM_TEXT(text) []() { return QCoreApplication::translate("Interactions", text); }

#define DEFINE_TRANSFORM(Class, input, output, name, description, prompt) \
    const InteractionTransformDefinition::MetaData& Class::metaData() \
    { \
        static const MetaData data{input, output, TRANSFORM_TEXT(name), TRANSFORM_TEXT(description), \
                                   TRANSFORM_TEXT(prompt)}; \
        return data; \
    } \
    MODEL_REGISTER_FAMILY_MEMBER(InteractionTransformDefinition, Class)

using Kind = InteractionTransformDefinition::ValueKind;

DEFINE_TRANSFORM(FlipBoolTransformDefinition, Kind::OnOff, Kind::OnOff, "Flip", "Flip the output",
                 "Edit the Flip properties")
DEFINE_TRANSFORM(FractionPairTransformDefinition, Kind::OnOff, Kind::Level, "Toggle", "Toggle between two values",
                 "Edit the Toggle properties")
DEFINE_TRANSFORM(FractionRaiseLowerTransformDefinition, Kind::OnOff, Kind::Level, "Raise/Lower",
                 "Raise or lower the current level", "Edit the Raise/Lower properties")
DEFINE_TRANSFORM(FractionThresholdTransformDefinition, Kind::Level, Kind::OnOff, "Threshold",
                 "Test if the level has crossed a threshold", "Edit the Threshold properties")
DEFINE_TRANSFORM(SceneAdvanceTransformDefinition, Kind::OnOff, Kind::SceneValue, "Advance", "Advance to the next scene",
                 "Edit the Advance properties")
DEFINE_TRANSFORM(SceneEqualityTransformDefinition, Kind::SceneValue, Kind::OnOff, "Scene match",
                 "Test if the scene is a match", "Edit the Scene match properties")
DEFINE_TRANSFORM(SceneLookupTransformDefinition, Kind::Number, Kind::SceneValue, "Mapping",
                 "Associate numbers with project scenes", "Edit scene mapping")
DEFINE_TRANSFORM(SceneNumberTransformDefinition, Kind::SceneValue, Kind::Number, "Number", "Assign a number to a scene",
                 "Edit the Number properties")
DEFINE_TRANSFORM(ScenePairTransformDefinition, Kind::OnOff, Kind::SceneValue, "Toggle", "Toggle between two scenes",
                 "Edit the Toggle properties")
DEFINE_TRANSFORM(TagAdvanceTransformDefinition, Kind::OnOff, Kind::TagValue, "Advance", "Advance to the next tag",
                 "Edit the Advance properties")
DEFINE_TRANSFORM(TagEqualityTransformDefinition, Kind::TagValue, Kind::OnOff, "Matches", "Test if the tag is a match",
                 "Edit the Matches properties")
DEFINE_TRANSFORM(TagFractionTransformDefinition, Kind::TagValue, Kind::Level, "Level", "Get a level for a tag",
                 "Edit the Level properties")
DEFINE_TRANSFORM(TagLookupTransformDefinition, Kind::Number, Kind::TagValue, "Mapping",
                 "Associate numbers with project tags", "Edit tag mapping")
DEFINE_TRANSFORM(TagPairTransformDefinition, Kind::OnOff, Kind::TagValue, "Toggle", "Toggle between two tags",
                 "Edit the Toggle properties")

namespace InteractionTransforms {

const InteractionTransformDefinition::MetaData* metaDataOf(quint32 typeId)
{
    switch (typeId) {
    case FlipBoolTransformDefinition::ArchiveTypeId: return &FlipBoolTransformDefinition::metaData();
    case FractionPairTransformDefinition::ArchiveTypeId: return &FractionPairTransformDefinition::metaData();
    case FractionRaiseLowerTransformDefinition::ArchiveTypeId: return &FractionRaiseLowerTransformDefinition::metaData();
    case FractionThresholdTransformDefinition::ArchiveTypeId: return &FractionThresholdTransformDefinition::metaData();
    case SceneAdvanceTransformDefinition::ArchiveTypeId: return &SceneAdvanceTransformDefinition::metaData();
    case SceneEqualityTransformDefinition::ArchiveTypeId: return &SceneEqualityTransformDefinition::metaData();
    case SceneLookupTransformDefinition::ArchiveTypeId: return &SceneLookupTransformDefinition::metaData();
    case SceneNumberTransformDefinition::ArchiveTypeId: return &SceneNumberTransformDefinition::metaData();
    case ScenePairTransformDefinition::ArchiveTypeId: return &ScenePairTransformDefinition::metaData();
    case TagAdvanceTransformDefinition::ArchiveTypeId: return &TagAdvanceTransformDefinition::metaData();
    case TagEqualityTransformDefinition::ArchiveTypeId: return &TagEqualityTransformDefinition::metaData();
    case TagFractionTransformDefinition::ArchiveTypeId: return &TagFractionTransformDefinition::metaData();
    case TagLookupTransformDefinition::ArchiveTypeId: return &TagLookupTransformDefinition::metaData();
    case TagPairTransformDefinition::ArchiveTypeId: return &TagPairTransformDefinition::metaData();
    default: return nullptr;
    }
}

void writeTransform(OutStream& out, const InteractionTransformDefinition* transform)
{
    Model::writeFamilyMember(out, transform);
}

std::shared_ptr<InteractionTransformDefinition> readTransform(InStream& in)
{
    return Model::readFamilyMember<InteractionTransformDefinition>(in, "interaction transform");
}

} // namespace InteractionTransforms
