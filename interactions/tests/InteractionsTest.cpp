// Interaction property keys, the (empty) property registry, the transforms' parameters and
// reference operations, and bindings through both stream forms.

#include "interactions/InteractionBinding.h"
#include "interactions/InteractionPropertyRegistry.h"

#include "model/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;

const QUuid Brightness = QUuid::createUuidV5(QUuid(), QStringLiteral("brightness"));

InteractionPropertyKey key(quint32 ownerA, quint32 ownerB, quint32 index = 0)
{
    return {Brightness, ownerA, ownerB, index};
}

InteractionIdSet idSet(std::size_t size, std::initializer_list<std::size_t> set)
{
    InteractionIdSet ids(size);
    for (std::size_t id : set)
        ids.set(id);
    return ids;
}

TEST(InteractionPropertyKey, NullValidOwnerAndOrder)
{
    const InteractionPropertyKey none;
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(none.isValid());
    const InteractionPropertyKey half{Brightness, InteractionPropertyKey::NoOwner, 3, 0};
    EXPECT_FALSE(half.isNull());
    EXPECT_FALSE(half.isValid());

    const InteractionPropertyKey a = key(1, 2, 0);
    const InteractionPropertyKey b = key(1, 2, 1);
    EXPECT_TRUE(a.isValid());
    EXPECT_TRUE(a.isSameOwner(b));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    // The property orders first, then the owner halves compared unsigned.
    const InteractionPropertyKey other{QUuid::createUuidV5(QUuid(), QStringLiteral("other")), 0, 0, 0};
    EXPECT_EQ(other < a, other.property < a.property);
    EXPECT_TRUE(key(1, 5) < key(0xFFFFFFFE, 0));

    for (const Form form : BothForms)
        EXPECT_EQ(ModelTest::recordRoundTrip(b, form), b);
}

TEST(InteractionPropertyRegistry, NothingRegisteredMeansUnknown)
{
    EXPECT_EQ(interactionPropertyValueType(key(1, 2)), InteractionValueType::Unknown);
    EXPECT_TRUE(haveSameValueType(key(1, 2), InteractionPropertyKey()));
    EXPECT_TRUE(interactionPropertyName(key(1, 2)).isEmpty());
    const char* names[] = {"Unknown", "Any", "On/Off", "Number", "Level", "Tag", "Scene"};
    for (int type = 0; type < 7; ++type)
        EXPECT_EQ(interactionValueTypeName(type), QString::fromLatin1(names[type]));
    EXPECT_TRUE(interactionValueTypeName(7).isEmpty());
    EXPECT_TRUE(interactionValueTypeName(-1).isEmpty());
}

TEST(InteractionTransforms, SceneNumberRangeAndNumbers)
{
    SceneNumberTransformDefinition numbers;
    numbers.setNumber(5, 20);
    EXPECT_EQ(numbers.numberOf(5), 20);
    numbers.setRange(1, 10);
    EXPECT_FALSE(numbers.numberOf(5).has_value());
    numbers.setNumber(6, 11); // above the maximum: ignored
    EXPECT_FALSE(numbers.numberOf(6).has_value());
    numbers.setNumber(6, 10);
    numbers.setRange(10, 1); // maximum below minimum: ignored
    EXPECT_EQ(numbers.minimum, 1);
    EXPECT_EQ(numbers.maximum, 10);
    EXPECT_TRUE(numbers.inRange(10));
    EXPECT_FALSE(numbers.inRange(0));
    numbers.setNumber(0x80000001u, 3);
    EXPECT_TRUE(numbers.usesScenes(idSet(8, {6})));
    numbers.removeScenes(idSet(8, {6}));
    EXPECT_EQ(numbers.numbers, (std::map<quint32, qint32>{{0x80000001u, 3}}));
    numbers.eraseScene(0x80000001u);
    EXPECT_TRUE(numbers.numbers.empty());
}

TEST(InteractionTransforms, ReferencesToScenesAndTags)
{
    SceneLookupTransformDefinition lookup;
    lookup.scenes.ids = {4, 7, 9};
    EXPECT_TRUE(lookup.usesScenes(idSet(16, {7})));
    lookup.removeScenes(idSet(16, {7}));
    EXPECT_EQ(lookup.scenes.ids, (std::vector<quint32>{4, 9})); // number 1 now maps to scene 9
    lookup.resize(4);
    EXPECT_EQ(lookup.scenes.ids, (std::vector<quint32>{4, 9, 0xFFFFFFFF, 0xFFFFFFFF}));
    lookup.setEntry(3, 2);
    lookup.setEntry(4, 5); // past the end: nothing
    EXPECT_EQ(lookup.scenes.ids, (std::vector<quint32>{4, 9, 0xFFFFFFFF, 2}));
    lookup.resize(1);
    EXPECT_EQ(lookup.scenes.ids, (std::vector<quint32>{4}));

    // Ids at or past the end of the set, and none, are not in it.
    ScenePairTransformDefinition pair;
    pair.scenes = {3, 40};
    EXPECT_FALSE(pair.usesScenes(idSet(40, {})));
    EXPECT_TRUE(pair.usesScenes(idSet(41, {40})));
    pair.removeScenes(idSet(41, {40}));
    EXPECT_EQ(pair.scenes.first, 3u);
    EXPECT_EQ(pair.scenes.second, 0xFFFFFFFFu);

    TagEqualityTransformDefinition equality;
    EXPECT_FALSE(equality.usesTags(InteractionIdSet(64, ~0ul)));
    equality.tag.id = 2;
    equality.removeTags(idSet(3, {2}));
    EXPECT_EQ(equality.tag.id, 0xFFFFFFFFu);

    TagFractionTransformDefinition levels;
    levels.setLevel(1, 0.25);
    levels.setLevel(5, 0.75);
    levels.setLevel(1, 0.5);
    EXPECT_EQ(levels.levelOf(1), 0.5);
    EXPECT_FALSE(levels.levelOf(2).has_value());
    levels.removeTags(idSet(6, {5}));
    EXPECT_EQ(levels.levels.size(), 1u);

    // An empty set is never used and removes nothing, whatever the class.
    TagAdvanceTransformDefinition advance;
    advance.tags.ids = {0, 1};
    EXPECT_FALSE(advance.usesTags(InteractionIdSet()));
    advance.removeTags(InteractionIdSet());
    EXPECT_EQ(advance.tags.ids.size(), 2u);
    SceneNumberTransformDefinition numbers;
    numbers.setNumber(0, 0);
    EXPECT_FALSE(numbers.usesScenes(InteractionIdSet()));
}

TEST(InteractionBinding, StoresKeysAndTransformInBothForms)
{
    InteractionBinding binding;
    binding.setSource(key(1, 2));
    binding.setTarget(key(3, 4, 5));
    for (const Form form : BothForms) {
        SCOPED_TRACE(ModelTest::formName(form));
        auto back = ModelTest::roundTrip(binding, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->source(), binding.source());
        EXPECT_EQ(back->target(), binding.target());
        EXPECT_EQ(back->transform(), nullptr);
    }

    auto levels = std::make_shared<TagFractionTransformDefinition>();
    levels->setLevel(3, 0.2);
    levels->setLevel(8, 1.0);
    binding.setTransform(levels);
    for (const Form form : BothForms) {
        auto back = ModelTest::roundTrip(binding, form);
        ASSERT_TRUE(back);
        const auto* read = dynamic_cast<const TagFractionTransformDefinition*>(back->transform().get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->levels, levels->levels);
    }

    // Every transform keeps its parameters.
    auto number = std::make_shared<SceneNumberTransformDefinition>();
    number->setRange(-5, 5);
    number->setNumber(2, -3);
    auto threshold = std::make_shared<FractionThresholdTransformDefinition>();
    threshold->threshold = 0.3;
    threshold->sense = false;
    auto advance = std::make_shared<SceneAdvanceTransformDefinition>();
    advance->scenes.ids = {1, 0xFFFFFFFF, 3};
    advance->setFirstOption(2);
    advance->setSecondOption(7);
    for (const Form form : BothForms) {
        binding.setTransform(number);
        auto n = ModelTest::roundTrip(binding, form);
        const auto& readNumber = dynamic_cast<const SceneNumberTransformDefinition&>(*n->transform());
        EXPECT_EQ(readNumber.minimum, -5);
        EXPECT_EQ(readNumber.numbers, number->numbers);
        binding.setTransform(threshold);
        auto t = ModelTest::roundTrip(binding, form);
        const auto& readThreshold = dynamic_cast<const FractionThresholdTransformDefinition&>(*t->transform());
        EXPECT_EQ(readThreshold.threshold, 0.3);
        EXPECT_FALSE(readThreshold.sense);
        binding.setTransform(advance);
        auto a = ModelTest::roundTrip(binding, form);
        const auto& readAdvance = dynamic_cast<const SceneAdvanceTransformDefinition&>(*a->transform());
        EXPECT_EQ(readAdvance.scenes.ids, advance->scenes.ids);
        EXPECT_EQ(readAdvance.secondOption, 7);
    }
}

TEST(InteractionBinding, ClonesShareTheTransformAndInvalidKeysDropIt)
{
    InteractionBinding binding;
    binding.setSource(key(1, 2));
    binding.setTarget(key(3, 4));
    binding.setTransform(std::make_shared<FlipBoolTransformDefinition>());
    EXPECT_TRUE(binding.isValid());
    std::unique_ptr<InteractionBinding> copy(binding.clone());
    EXPECT_EQ(copy->transform().get(), binding.transform().get());
    copy->setTarget(InteractionPropertyKey());
    EXPECT_EQ(copy->transform(), nullptr);
    EXPECT_FALSE(copy->isValid());
    EXPECT_NE(binding.transform(), nullptr);
}

TEST(InteractionBinding, ATransformTagOutsideTheFamilyIsAStreamError)
{
    for (const Form form : BothForms) {
        SCOPED_TRACE(ModelTest::formName(form));
        // A binding frame in the transform's place: a registered class, but no transform.
        const Stored foreign(form, CurrentStreamVersion, [](OutStream& out) {
            Model::writeRecord(out, key(1, 2));
            Model::writeRecord(out, key(3, 4));
            const InteractionBinding inner;
            Model::writeObject(out, &inner);
        });
        EXPECT_EQ(ModelTest::failureText([&] { foreign.readFields<InteractionBinding>(); }),
                  "Stored type 522 (InteractionBinding) is not a interaction transform");
    }
    // An id no class is registered under.
    const Stored unknown(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        Model::writeRecord(out, key(1, 2));
        Model::writeRecord(out, key(3, 4));
        out.openTag(9999, true);
        out << quint8(1);
        out.closeTag(9999);
    });
    EXPECT_NE(ModelTest::failureText([&] { unknown.readFields<InteractionBinding>(); }), "no exception");
}

} // namespace
