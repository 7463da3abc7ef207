#pragma once
// The transforms an interaction binding can put between its source value and its target
// property: small converters from one kind of value to another. This family fixes the classes,
// their archive type ids, the kinds they accept and produce, the parameters each keeps and the
// texts under which the interface lists and edits them. Two transforms may share a name
// ("Toggle", "Advance", "Mapping"); they are told apart by their kinds.
//
// A binding holds its transform as a polymorphic member: framed with the transform's type id, or
// the NULL frame when it has none (writeTransform / readTransform). A frame whose id is not one
// of the family is refused before anything of it is read.
//
// Transforms that name scenes or tags (by object id, 0xFFFFFFFF none) find and drop references
// to a set of ids given as a bit set indexed by id; an id at or past the end of the set, and
// none, count as not in it.

#include "model/FamilyHolder.h"

#include <QtCore/QString>

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <memory>
#include <optional>
#include <vector>

using InteractionIdSet = boost::dynamic_bitset<>;

class InteractionTransformDefinition {
public:
    // Kinds of values a transform accepts or produces.
    enum ValueKind : quint32 { OnOff = 2, Number = 3, Level = 4, TagValue = 5, SceneValue = 6 };
    static constexpr quint32 NoId = 0xFFFFFFFF;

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

    // The parameters of the class, the same in every stream version.
    virtual void read(InStream& in) = 0;
    virtual void write(OutStream& out) const = 0;
    virtual quint32 typeId() const = 0;
    virtual std::shared_ptr<InteractionTransformDefinition> clone() const = 0;
    // The descriptor of the object's class.
    virtual const MetaData& classMetaData() const = 0;

    static bool contains(const InteractionIdSet& ids, quint32 id) { return id != NoId && id < ids.size() && ids[id]; }
};

namespace InteractionTransforms {
// The descriptor of a registered transform type id; null for any other id.
const InteractionTransformDefinition::MetaData* metaDataOf(quint32 typeId);

// A binding's transform member.
void writeTransform(OutStream& out, const InteractionTransformDefinition* transform);
std::shared_ptr<InteractionTransformDefinition> readTransform(InStream& in);

// Shapes of parameters shared by the scene and tag transforms.
struct SingleId {
    quint32 id = InteractionTransformDefinition::NoId;
    bool uses(const InteractionIdSet& ids) const { return InteractionTransformDefinition::contains(ids, id); }
    void remove(const InteractionIdSet& ids);
};
struct IdPair {
    quint32 first = InteractionTransformDefinition::NoId;
    quint32 second = InteractionTransformDefinition::NoId;
    bool uses(const InteractionIdSet& ids) const;
    void remove(const InteractionIdSet& ids);
};
// An ordered list: removing takes entries out and closes up the rest.
struct IdList {
    std::vector<quint32> ids;
    bool uses(const InteractionIdSet& set) const;
    void remove(const InteractionIdSet& set);
    void read(InStream& in);
    void write(OutStream& out) const;
};
} // namespace InteractionTransforms

#define INTERACTION_TRANSFORM_COMMON(Class, Id) \
public: \
    static constexpr quint32 ArchiveTypeId = Id; \
    static const MetaData& metaData(); \
    quint32 typeId() const override { return ArchiveTypeId; } \
    std::shared_ptr<InteractionTransformDefinition> clone() const override { return std::make_shared<Class>(*this); } \
    const MetaData& classMetaData() const override { return metaData(); } \
    void read(InStream& in) override; \
    void write(OutStream& out) const override;

class FlipBoolTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(FlipBoolTransformDefinition, 691)
    quint8 flipMode = 0;
};

class FractionPairTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(FractionPairTransformDefinition, 524)
    double firstLevel = 0.0;
    double secondLevel = 1.0;
};

class FractionRaiseLowerTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(FractionRaiseLowerTransformDefinition, 530)
    double amount = 0.0;
};

class FractionThresholdTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(FractionThresholdTransformDefinition, 525)
    double threshold = 0.5;
    bool sense = true;
};

class SceneAdvanceTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(SceneAdvanceTransformDefinition, 552)
    bool usesScenes(const InteractionIdSet& ids) const { return scenes.uses(ids); }
    void removeScenes(const InteractionIdSet& ids) { scenes.remove(ids); }
    void setFirstOption(quint8 option) { firstOption = option; }
    void setSecondOption(quint8 option) { secondOption = option; }
    InteractionTransforms::IdList scenes;
    quint8 firstOption = 0;
    quint8 secondOption = 0;
};

class SceneEqualityTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(SceneEqualityTransformDefinition, 526)
    bool usesScenes(const InteractionIdSet& ids) const { return scene.uses(ids); }
    void removeScenes(const InteractionIdSet& ids) { scene.remove(ids); }
    InteractionTransforms::SingleId scene;
};

class SceneLookupTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(SceneLookupTransformDefinition, 570)
    bool usesScenes(const InteractionIdSet& ids) const { return scenes.uses(ids); }
    void removeScenes(const InteractionIdSet& ids) { scenes.remove(ids); }
    // Grows the list with none entries or cuts it to n entries.
    void resize(std::size_t n) { scenes.ids.resize(n, NoId); }
    // Entry i is the scene of number i; an i past the end changes nothing.
    void setEntry(std::size_t i, quint32 scene);
    InteractionTransforms::IdList scenes;
};

class SceneNumberTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(SceneNumberTransformDefinition, 572)
    // Ignored when maximum < minimum or both equal the stored bounds; otherwise stores them and
    // erases every entry whose number falls outside.
    void setRange(qint32 minimumValue, qint32 maximumValue);
    bool inRange(qint32 n) const { return minimum <= n && n <= maximum; }
    std::optional<qint32> numberOf(quint32 scene) const;
    // Ignored when n is out of the range.
    void setNumber(quint32 scene, qint32 n);
    void eraseScene(quint32 scene) { numbers.erase(scene); }
    bool usesScenes(const InteractionIdSet& ids) const;
    void removeScenes(const InteractionIdSet& ids);

    qint32 minimum = -2147483647 - 1;
    qint32 maximum = 2147483647;
    std::map<quint32, qint32> numbers;
};

class ScenePairTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(ScenePairTransformDefinition, 527)
    bool usesScenes(const InteractionIdSet& ids) const { return scenes.uses(ids); }
    void removeScenes(const InteractionIdSet& ids) { scenes.remove(ids); }
    InteractionTransforms::IdPair scenes;
};

class TagAdvanceTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(TagAdvanceTransformDefinition, 551)
    bool usesTags(const InteractionIdSet& ids) const { return tags.uses(ids); }
    void removeTags(const InteractionIdSet& ids) { tags.remove(ids); }
    void setFirstOption(quint8 option) { firstOption = option; }
    void setSecondOption(quint8 option) { secondOption = option; }
    InteractionTransforms::IdList tags;
    quint8 firstOption = 0;
    quint8 secondOption = 0;
};

class TagEqualityTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(TagEqualityTransformDefinition, 528)
    bool usesTags(const InteractionIdSet& ids) const { return tag.uses(ids); }
    void removeTags(const InteractionIdSet& ids) { tag.remove(ids); }
    InteractionTransforms::SingleId tag;
};

class TagFractionTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(TagFractionTransformDefinition, 585)
    std::optional<double> levelOf(quint32 tag) const;
    void setLevel(quint32 tag, double level) { levels.insert_or_assign(tag, level); }
    void eraseTag(quint32 tag) { levels.erase(tag); }
    bool usesTags(const InteractionIdSet& ids) const;
    void removeTags(const InteractionIdSet& ids);
    std::map<quint32, double> levels;
};

class TagLookupTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(TagLookupTransformDefinition, 622)
    bool usesTags(const InteractionIdSet& ids) const { return tags.uses(ids); }
    void removeTags(const InteractionIdSet& ids) { tags.remove(ids); }
    void resize(std::size_t n) { tags.ids.resize(n, NoId); }
    void setEntry(std::size_t i, quint32 tag);
    InteractionTransforms::IdList tags;
};

class TagPairTransformDefinition : public InteractionTransformDefinition {
    INTERACTION_TRANSFORM_COMMON(TagPairTransformDefinition, 529)
    bool usesTags(const InteractionIdSet& ids) const { return tags.uses(ids); }
    void removeTags(const InteractionIdSet& ids) { tags.remove(ids); }
    InteractionTransforms::IdPair tags;
};

#undef INTERACTION_TRANSFORM_COMMON
