#include "archive/ClassRegistry.h"
#include "archive/Directory.h"
#include "archive/ObjectBase.h"

#include "TestClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two codes under one name, registered in this order.
const ClassRegistrar group126{126, "Group", &ClassRegistrar::make<ArchiveTest::ColourTag>};
const ClassRegistrar group712{712, "Group", &ClassRegistrar::make<ArchiveTest::ColourTag>};
const ClassRegistrar abstractClass{300, "AbstractThing"};

template <class E>
std::string failureText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("wrong exception type: ") + e.what();
    }
    return "no exception";
}

TEST(ClassRegistry, BuiltInValueTypesAndCoreRecordsAreNamed)
{
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {0, "int32"},      {1, "int16"},       {2, "int8"},          {3, "uint32"},
        {4, "uint16"},     {5, "uint8"},       {6, "vector"},        {7, "list"},
        {8, "map"},        {9, "set"},         {10, "float"},        {11, "double"},
        {12, "bool"},      {13, "string"},     {14, "QUuid"},        {16, "pair"},
        {18, "NULL"},      {19, "bitset"},     {20, "QHash"},        {21, "QByteArray"},
        {22, "QDateTime"}, {23, "QDate"},      {24, "bitvector"},    {25, "QTime"},
        {26, "QRect"},     {27, "QSize"},      {28, "uint64"},       {29, "QPointF"},
        {30, "QSizeF"},    {31, "QList"},      {32, "QVariant"},     {33, "QStringList"},
        {34, "array"},     {35, "DateTime"},   {36, "int64"},        {37, "optional"},
        {38, "QRectF"},    {39, "variant"},    {50, "OldFormatArchiveDatabase"},
        {51, "ArchiveArray"}, {52, "ObjectBase"}, {53, "DirectoryBase"},
        {54, "ArchiveFileObjectPtr"}, {55, "ObjectTag"}, {56, "ArchiveDatabase"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryTransponderBase::className(c.code), QString::fromLatin1(c.name)) << c.code;
        EXPECT_EQ(DirectoryTransponderBase::classCode(QString::fromLatin1(c.name)), c.code) << c.name;
        const bool hasFactory = c.code == 52 || c.code == 53 || c.code == 55;
        EXPECT_EQ(DirectoryTransponderBase::hasFactory(c.code), hasFactory) << c.code;
    }
}

TEST(ClassRegistry, LookupFailuresCarryTheirTexts)
{
    using R = DirectoryTransponderBase;
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[] { R::className(17); }, "Bad registry lookup, number 17"},
        {[] { R::className(15); }, "Bad registry lookup, number 15"},
        {[] { R::classCode(QStringLiteral("group")); }, "Bad registry lookup, string group"},
        {[] { R::classCode(QStringLiteral("QPoint")); }, "Bad registry lookup, string QPoint"},
        {[] { delete R::createObject(999); }, "Bad registry lookup, id 999"},
        {[] { delete R::createObject(3); }, "Trying to make an abstract object, id 3"},
        {[] { delete R::createObject(300); }, "Trying to make an abstract object, id 300"},
        {[] { delete R::createObjectByName(QStringLiteral("Nothing")); }, "Bad registry lookup, tag Nothing"},
        {[] { delete R::createObjectByName(QStringLiteral("AbstractThing")); },
         "Trying to make an abstract object, id 300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureText<std::runtime_error>(c.call), c.text);
}

TEST(ClassRegistry, MakingByNameUsesTheEarliestRegistration)
{
    std::unique_ptr<Archive::ObjectBase> made(Archive::createObjectByName(QStringLiteral("Group")));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->typeId(), 758u); // the test registers ColourTag's factory under 126
    EXPECT_EQ(Archive::typeIdForName(QStringLiteral("Group")), 126u);
    EXPECT_EQ(Archive::typeName(712), QStringLiteral("Group"));
}

TEST(ClassRegistry, DuplicateCodeIsALogicErrorAndChangesNothing)
{
    EXPECT_EQ(failureText<std::logic_error>([] {
                  DirectoryTransponderBase::registerClass({758, QStringLiteral("Other"), nullptr});
              }),
              "Duplicate registration for code 758");
    EXPECT_EQ(DirectoryTransponderBase::className(758), QStringLiteral("ColourTag"));
    EXPECT_TRUE(DirectoryTransponderBase::hasFactory(758));
    EXPECT_THROW(DirectoryTransponderBase::classCode(QStringLiteral("Other")), std::runtime_error);
}

TEST(ClassRegistry, NameUnderTwoCodesResolvesToTheEarlierOne)
{
    EXPECT_EQ(DirectoryTransponderBase::classCode(QStringLiteral("Group")), 126);
    EXPECT_EQ(DirectoryTransponderBase::className(712), QStringLiteral("Group"));
    EXPECT_EQ(DirectoryTransponderBase::className(126), QStringLiteral("Group"));
}

TEST(ClassRegistry, FactoriesMakeEmptyObjectsOfTheirClass)
{
    std::unique_ptr<Archive::ObjectBase> base(DirectoryTransponderBase::createObject(52));
    EXPECT_EQ(base->typeId(), 52u);
    EXPECT_EQ(base->objectId, Archive::INVALID_OBJECT);
    EXPECT_EQ(base->clone(), nullptr);

    std::unique_ptr<Archive::ObjectBase> tag(DirectoryTransponderBase::createObject(55));
    ASSERT_EQ(tag->typeId(), 55u);
    EXPECT_EQ(static_cast<Archive::ObjectTagRecord&>(*tag).tag,
              Archive::ObjectTag(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));

    std::unique_ptr<Archive::ObjectBase> directory(DirectoryTransponderBase::createObject(53));
    ASSERT_EQ(directory->typeId(), 53u);
    EXPECT_TRUE(dynamic_cast<DirectoryBase&>(*directory).byNumber().empty());

    std::unique_ptr<Archive::ObjectBase> colour(DirectoryTransponderBase::createObject(758));
    EXPECT_EQ(colour->typeId(), 758u);
}

TEST(ClassRegistry, ClipboardCodesAreOrdinaryKeys)
{
    EXPECT_EQ(DirectoryTransponderBase::className(0x8001), QStringLiteral("MIMEInterfaceControl"));
    EXPECT_EQ(DirectoryTransponderBase::classCode(QStringLiteral("MIMEInterfaceControl")), 0x8001);
}

} // namespace
