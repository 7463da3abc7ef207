#include "model/InteractionTransforms.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

InteractionTransformDefinition::~InteractionTransformDefinition() = default;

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

// ---- Shared parameter shapes ----

namespace InteractionTransforms {

void SingleId::remove(const InteractionIdSet& ids)
{
    if (uses(ids))
        id = InteractionTransformDefinition::NoId;
}

bool IdPair::uses(const InteractionIdSet& ids) const
{
    return InteractionTransformDefinition::contains(ids, first) || InteractionTransformDefinition::contains(ids, second);
}

void IdPair::remove(const InteractionIdSet& ids)
{
    if (InteractionTransformDefinition::contains(ids, first))
        first = InteractionTransformDefinition::NoId;
    if (InteractionTransformDefinition::contains(ids, second))
        second = InteractionTransformDefinition::NoId;
}

bool IdList::uses(const InteractionIdSet& set) const
{
    return std::any_of(ids.begin(), ids.end(), [&](quint32 id) { return InteractionTransformDefinition::contains(set, id); });
}

void IdList::remove(const InteractionIdSet& set)
{
    std::erase_if(ids, [&](quint32 id) { return InteractionTransformDefinition::contains(set, id); });
}

void IdList::read(InStream& in)
{
    Model::readVector(in, ids);
}

void IdList::write(OutStream& out) const
{
    Model::writeVector(out, ids);
}

} // namespace InteractionTransforms

// ---- Parameters ----

void FlipBoolTransformDefinition::read(InStream& in) { in >> flipMode; }
void FlipBoolTransformDefinition::write(OutStream& out) const { out << flipMode; }

void FractionPairTransformDefinition::read(InStream& in) { in >> firstLevel >> secondLevel; }
void FractionPairTransformDefinition::write(OutStream& out) const { out << firstLevel << secondLevel; }

void FractionRaiseLowerTransformDefinition::read(InStream& in) { in >> amount; }
void FractionRaiseLowerTransformDefinition::write(OutStream& out) const { out << amount; }

void FractionThresholdTransformDefinition::read(InStream& in) { in >> threshold >> sense; }
void FractionThresholdTransformDefinition::write(OutStream& out) const { out << threshold << sense; }

void SceneAdvanceTransformDefinition::read(InStream& in)
{
    scenes.read(in);
    in >> firstOption >> secondOption;
}
void SceneAdvanceTransformDefinition::write(OutStream& out) const
{
    scenes.write(out);
    out << firstOption << secondOption;
}

void SceneEqualityTransformDefinition::read(InStream& in) { in >> scene.id; }
void SceneEqualityTransformDefinition::write(OutStream& out) const { out << scene.id; }

void SceneLookupTransformDefinition::read(InStream& in) { scenes.read(in); }
void SceneLookupTransformDefinition::write(OutStream& out) const { scenes.write(out); }
void SceneLookupTransformDefinition::setEntry(std::size_t i, quint32 scene)
{
    if (i < scenes.ids.size())
        scenes.ids[i] = scene;
}

void SceneNumberTransformDefinition::read(InStream& in)
{
    in >> minimum >> maximum;
    Model::readMap(in, numbers);
}
void SceneNumberTransformDefinition::write(OutStream& out) const
{
    out << minimum << maximum;
    Model::writeMap(out, numbers);
}
void SceneNumberTransformDefinition::setRange(qint32 minimumValue, qint32 maximumValue)
{
    if (maximumValue < minimumValue || (minimumValue == minimum && maximumValue == maximum))
        return;
    minimum = minimumValue;
    maximum = maximumValue;
    std::erase_if(numbers, [&](const auto& entry) { return !inRange(entry.second); });
}
std::optional<qint32> SceneNumberTransformDefinition::numberOf(quint32 scene) const
{
    const auto it = numbers.find(scene);
    return it == numbers.end() ? std::nullopt : std::optional<qint32>(it->second);
}
void SceneNumberTransformDefinition::setNumber(quint32 scene, qint32 n)
{
    if (inRange(n))
        numbers.insert_or_assign(scene, n);
}
bool SceneNumberTransformDefinition::usesScenes(const InteractionIdSet& ids) const
{
    return std::any_of(numbers.begin(), numbers.end(), [&](const auto& entry) { return contains(ids, entry.first); });
}
void SceneNumberTransformDefinition::removeScenes(const InteractionIdSet& ids)
{
    std::erase_if(numbers, [&](const auto& entry) { return contains(ids, entry.first); });
}

void ScenePairTransformDefinition::read(InStream& in) { in >> scenes.first >> scenes.second; }
void ScenePairTransformDefinition::write(OutStream& out) const { out << scenes.first << scenes.second; }

void TagAdvanceTransformDefinition::read(InStream& in)
{
    tags.read(in);
    in >> firstOption >> secondOption;
}
void TagAdvanceTransformDefinition::write(OutStream& out) const
{
    tags.write(out);
    out << firstOption << secondOption;
}

void TagEqualityTransformDefinition::read(InStream& in) { in >> tag.id; }
void TagEqualityTransformDefinition::write(OutStream& out) const { out << tag.id; }

void TagFractionTransformDefinition::read(InStream& in) { Model::readMap(in, levels); }
void TagFractionTransformDefinition::write(OutStream& out) const { Model::writeMap(out, levels); }
std::optional<double> TagFractionTransformDefinition::levelOf(quint32 tag) const
{
    const auto it = levels.find(tag);
    return it == levels.end() ? std::nullopt : std::optional<double>(it->second);
}
bool TagFractionTransformDefinition::usesTags(const InteractionIdSet& ids) const
{
    return std::any_of(levels.begin(), levels.end(), [&](const auto& entry) { return contains(ids, entry.first); });
}
void TagFractionTransformDefinition::removeTags(const InteractionIdSet& ids)
{
    std::erase_if(levels, [&](const auto& entry) { return contains(ids, entry.first); });
}

void TagLookupTransformDefinition::read(InStream& in) { tags.read(in); }
void TagLookupTransformDefinition::write(OutStream& out) const { tags.write(out); }
void TagLookupTransformDefinition::setEntry(std::size_t i, quint32 tag)
{
    if (i < tags.ids.size())
        tags.ids[i] = tag;
}

void TagPairTransformDefinition::read(InStream& in) { in >> tags.first >> tags.second; }
void TagPairTransformDefinition::write(OutStream& out) const { out << tags.first << tags.second; }
