// IO-module records in the archive streams: every version branch read from hand-made bytes, the
// newest form written and read back in both stream forms, and damaged counts refused.
#include "io_modules/IoMInstance.h"
#include "io_modules/IoMTypeTracker.h"
#include "io_modules/IoModule.h"
#include "archive/project/IoMVariable.h"
#include "model/StreamSupport.h"
#include "model/tests/ModelTestSupport.h"
#include "programming/IoModuleRecord.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

using ModelTest::Form;
using ModelTest::Stored;

namespace {

// ---- Hand-made old forms

void writeOldVersion(OutStream& out, quint32 major, quint32 minor, quint32 patch, quint32 build)
{
    out << major << minor << patch << build;
}

// A package as a stream of the given version stores it.
void writeOldPackage(OutStream& out, quint16 v, quint32 build = 0)
{
    out.openTag(283, true);
    out << QUuid(QStringLiteral("{6c3a52b4-4a3e-4d86-9a35-0d8e3f0a1b2c}"));
    writeOldVersion(out, 1, 2, 3, build);
    writeOldVersion(out, 2, 8, 1, 0);
    out << quint16(12) << QStringLiteral("Relay") << QStringLiteral("Switches relays");
    out.openTag(282, true);
    out << QStringLiteral("Ann") << QStringLiteral("ann@example.org") << QByteArray("https://example.org/a%20b");
    out.closeTag(282);
    out.openTag(ClassCode::Vector, true);
    out << quint32(0);
    out.closeTag(ClassCode::Vector);
    out << QStringLiteral("config.json") << QStringLiteral("init.lua");
    if (v >= 150)
        out << QStringLiteral("module.lua");
    if (v >= 130) {
        out.openTag(ClassCode::Set, true);
        out << quint32(2) << QStringLiteral("a.lua") << QStringLiteral("b.lua");
        out.closeTag(ClassCode::Set);
    }
    if (v >= 300)
        out << QStringLiteral("Lighting") << QStringLiteral("stable");
}

// A spin box property template in the old form of the version.
void writeOldProperty(OutStream& out, quint16 v, const QString& name, bool variablesEnabled)
{
    out.openTag(278, true);
    out << name << quint8(IoMPropertyTemplate::Int);
    out.openTag(277, true);
    out << quint8(IoMPropertyEditorTemplate::Spinbox) << qint32(1) << qint32(9) << qint32(2) << QStringLiteral("s")
        << qint32(4);
    if (v >= 169)
        out << QStringLiteral("off");
    if (v >= 463)
        out << quint8(16);
    out.closeTag(277);
    if (v >= 127) {
        out.openTag(ClassCode::List, true);
        out << quint32(1) << (name + QStringLiteral("Old"));
        out.closeTag(ClassCode::List);
    }
    if (v >= 143)
        out << variablesEnabled;
    out.closeTag(278);
}

// A configuration with one instance property, one module property (from 150) and one template of
// each kind 16, 17, 18 holding one property each, every stored variablesEnabled false and every
// stored type 7.
void writeOldConfiguration(OutStream& out, quint16 v)
{
    out.openTag(280, true);
    out << QStringLiteral("REL");
    out.openTag(ClassCode::Vector, true);
    out << quint32(1);
    writeOldProperty(out, v, QStringLiteral("port"), false);
    out.closeTag(ClassCode::Vector);
    if (v >= 150) {
        out.openTag(ClassCode::Vector, true);
        out << quint32(1);
        writeOldProperty(out, v, QStringLiteral("poll"), false);
        out.closeTag(ClassCode::Vector);
    }
    out.openTag(ClassCode::Map, true);
    out << quint32(3);
    for (quint32 kind : {16u, 17u, 18u}) {
        out << kind;
        out.openTag(ClassCode::Vector, true);
        out << quint32(1);
        out.openTag(279, true);
        out << QStringLiteral("T%1").arg(kind) << QStringLiteral("icon.png");
        out.openTag(ClassCode::Vector, true);
        out << quint32(1);
        writeOldProperty(out, v, QStringLiteral("p"), false);
        out.closeTag(ClassCode::Vector);
        if (v >= 127) {
            out.openTag(ClassCode::List, true);
            out << quint32(0);
            out.closeTag(ClassCode::List);
        }
        if (v >= 540)
            out << quint8(7);
        out.closeTag(279);
        out.closeTag(ClassCode::Vector);
    }
    out.closeTag(ClassCode::Map);
    if (v >= 150) {
        out << true;
        if (v >= 206) {
            out.openTag(ClassCode::Vector, true);
            out << quint32(1);
            out.openTag(420, true);
            out << QStringLiteral("state") << QStringLiteral("State") << qint8(0);
            out.closeTag(420);
            out.closeTag(ClassCode::Vector);
        }
        if (v >= 207)
            out << QStringLiteral("module.png");
    }
    out.closeTag(280);
}

void writeOldModule(OutStream& out, quint16 v, quint32 build = 0)
{
    out << QStringLiteral("/packages/relay/package.json");
    writeOldPackage(out, v, build);
    writeOldConfiguration(out, v);
    out.openTag(ClassCode::Map, true);
    out << quint32(1);
    out.openTag(331, true);
    out << quint32(17) << quint16(4);
    out.closeTag(331);
    out << quint16(0);
    out.closeTag(ClassCode::Map);
    out.openTag(ClassCode::Map, true);
    out << quint32(1) << quint32(17);
    out.openTag(ClassCode::Map, true);
    out << quint32(1) << quint16(0) << quint16(4);
    out.closeTag(ClassCode::Map);
    out.closeTag(ClassCode::Map);
    if (v >= 150) {
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << QStringLiteral("poll") << QVariant(5);
        out.closeTag(ClassCode::Map);
    }
}

// The module of an old stream, with a marker after it that must be read as the next item.
IoModule readOldModule(quint16 v, quint32 build = 0)
{
    IoModule module;
    const Stored stored(Form::Binary, v, [&](OutStream& out) {
        writeOldModule(out, v, build);
        out << quint32(0xC0FFEE);
    });
    stored.read([&](InStream& in) {
        module.read(in);
        quint32 marker = 0;
        in >> marker;
        in.checkRead();
        EXPECT_EQ(marker, 0xC0FFEEu) << "version " << v;
    });
    return module;
}

const IoMPropertyTemplate& propertyOf(const IoModule& m, quint32 kind)
{
    return m.configuration().templatesOf(kind).at(0).properties.at(0);
}

// ---- Version branches

TEST(IoModuleStreams, ModuleVersionBranches)
{
    struct Row {
        quint16 version;
        bool sourcePath, moduleMainAndValues, sources, categoryAndStatus;
    };
    const Row rows[] = {
        {126, false, false, false, false}, {129, false, false, false, false}, {130, false, false, true, false},
        {138, false, false, true, false},  {139, true, false, true, false},    {149, true, false, true, false},
        {150, true, true, true, false},    {299, true, true, true, false},    {300, true, true, true, true},
        {CurrentStreamVersion, true, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        const IoModule m = readOldModule(r.version);
        EXPECT_EQ(!m.sourcePath().isEmpty(), r.sourcePath);
        EXPECT_EQ(!m.package().moduleMain.isEmpty(), r.moduleMainAndValues);
        EXPECT_EQ(m.propertyValue(QStringLiteral("poll")).isValid(), r.moduleMainAndValues);
        EXPECT_EQ(m.configuration().moduleProperties().size(), r.moduleMainAndValues ? 1u : 0u);
        EXPECT_EQ(m.package().sources.size(), r.sources ? 2u : 0u);
        EXPECT_EQ(!m.package().category.isEmpty(), r.categoryAndStatus);
        EXPECT_EQ(!m.package().status.isEmpty(), r.categoryAndStatus);
        EXPECT_EQ(m.package().author.url.toString(), QStringLiteral("https://example.org/a b"));
        EXPECT_EQ(m.package().version, SoftwareVersion(1, 2, 3));
        EXPECT_EQ(m.templateIndexOfType({17, 4}), 0);
        EXPECT_EQ(m.typeNumber(17, 0), 4);
    }
}

TEST(IoModuleStreams, BuildByteKeepsOnlyNamedBuilds)
{
    const std::pair<quint32, quint8> cases[] = {{0, 0}, {5, 0}, {63, 0}, {64, 64}, {65, 65}, {128, 128}, {200, 200}};
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(readOldModule(CurrentStreamVersion, stored).package().version.tag(), expected) << stored;
}

TEST(IoModuleStreams, ConfigurationFixUpsAndLaterFields)
{
    struct Row {
        quint16 version;
        bool actionVariables, conditionVariables, storedType, matchAny, statusVariables, icon;
    };
    const Row rows[] = {
        {126, true, true, false, false, false, false},  {142, true, true, false, false, false, false},
        {143, false, true, false, false, false, false}, {149, false, true, false, false, false, false},
        {150, false, true, false, true, false, false},  {205, false, true, false, true, false, false},
        {206, false, true, false, true, true, false},   {207, false, true, false, true, true, true},
        {500, false, true, false, true, true, true},    {539, false, true, false, true, true, true},
        {540, false, false, true, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        const IoModule m = readOldModule(r.version);
        const IoMConfiguration& c = m.configuration();
        EXPECT_FALSE(propertyOf(m, 16).variablesEnabled);
        EXPECT_EQ(propertyOf(m, 17).variablesEnabled, r.conditionVariables);
        EXPECT_EQ(propertyOf(m, 18).variablesEnabled, r.actionVariables);
        for (quint32 kind : {16u, 17u, 18u}) {
            const quint8 type = c.templatesOf(kind).at(0).type;
            EXPECT_EQ(type, r.storedType ? 7 : quint8(kind - 16)) << kind;
            EXPECT_FALSE(c.templatesOf(kind).at(0).rateLimit);
        }
        EXPECT_EQ(c.triggersCanMatchAnyInstance(), r.matchAny);
        EXPECT_EQ(c.instanceStatusVariables().size(), r.statusVariables ? 1u : 0u);
        EXPECT_EQ(!c.icon.isEmpty(), r.icon);
        EXPECT_EQ(c.instanceProperties().at(0).aka.size(), r.version >= 127 ? 1 : 0);
    }
}

TEST(IoModuleStreams, EditorParameterBranches)
{
    struct Row {
        quint16 version;
        QString specialValueText;
        quint8 base;
    };
    const Row rows[] = {{168, {}, 10}, {169, QStringLiteral("off"), 10}, {462, QStringLiteral("off"), 10},
                        {463, QStringLiteral("off"), 16}};
    for (const Row& r : rows) {
        const IoModule m = readOldModule(r.version);
        const auto* spin = m.configuration().instanceProperties().at(0).editor.params<IoMSpinboxParams>();
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->specialValueText, r.specialValueText) << r.version;
        EXPECT_EQ(spin->base, r.base) << r.version;
        EXPECT_EQ(spin->defaultValue, 4);
    }

    // Double spin box: special text from 169, default from 532.
    for (quint16 v : {168, 169, 531, 532}) {
        const Stored stored(Form::Binary, v, [&](OutStream& out) {
            out << quint8(IoMPropertyEditorTemplate::DoubleSpinbox) << 0.5 << 2.5 << 0.25 << QStringLiteral("V")
                << qint32(3);
            if (v >= 169)
                out << QStringLiteral("none");
            if (v >= 532)
                out << 1.75;
        });
        const auto editor = stored.readFields<IoMPropertyEditorTemplate>();
        const auto* p = editor.params<IoMDoubleSpinboxParams>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->specialValueText.isEmpty(), v < 169) << v;
        EXPECT_EQ(p->defaultValue, v >= 532 ? 1.75 : 0.0) << v;
        EXPECT_EQ(p->max, 2.5);
    }
}

TEST(IoModuleStreams, DropdownItemFormsAndOrder)
{
    const auto texts = [](const IoMPropertyEditorTemplate& e) {
        QStringList list;
        for (const IoMDropdownItem& item : e.params<IoMDropdownParams>()->items)
            list << item.text + QLatin1Char('=') + item.value.toString();
        return list;
    };
    const QStringList written{QStringLiteral("zeta=1"), QStringLiteral("alpha=2"), QStringLiteral("zeta=3")};
    const auto writeItems = [&](OutStream& out, quint16 v) {
        out << quint8(IoMPropertyEditorTemplate::Dropdown);
        if (v >= 275) {
            out << quint32(3);
        } else {
            out.openTag(v >= 133 ? ClassCode::List : ClassCode::Map, true);
            out << quint32(3);
        }
        for (const QString& entry : written) {
            const QStringList parts = entry.split(QLatin1Char('='));
            if (v >= 133 && v < 275)
                out.openTag(ClassCode::Pair, true);
            out << parts[0] << QVariant(parts[1].toInt());
            if (v >= 133 && v < 275)
                out.closeTag(ClassCode::Pair);
        }
        if (v < 275)
            out.closeTag(v >= 133 ? ClassCode::List : ClassCode::Map);
        out << qint32(1);
    };
    // A map keyed by text: text order, a repeated text keeps the later value.
    EXPECT_EQ(texts(Stored(Form::Binary, 132, [&](OutStream& o) { writeItems(o, 132); })
                        .readFields<IoMPropertyEditorTemplate>()),
              (QStringList{QStringLiteral("alpha=2"), QStringLiteral("zeta=3")}));
    for (quint16 v : {133, 274, 275})
        EXPECT_EQ(texts(Stored(Form::Binary, v, [&](OutStream& o) { writeItems(o, v); })
                            .readFields<IoMPropertyEditorTemplate>()),
                  written)
            << v;
}

TEST(IoModuleStreams, InstanceVersionBranches)
{
    const auto instanceAt = [](quint16 v) {
        return Stored(Form::Binary, v, [&](OutStream& out) {
                   out << quint32(3);
                   if (v >= 142)
                       out << quint32(77);
                   out.openTag(ClassCode::Map, true);
                   out << quint32(1) << QStringLiteral("ip") << QVariant(QStringLiteral("10.0.0.2"));
                   out.closeTag(ClassCode::Map);
                   if (v >= 300) {
                       out.openTag(441, true);
                       out << quint32(9) << QStringLiteral("Door");
                       out.closeTag(441);
                   } else {
                       out << QStringLiteral("Front\ndoor") << quint16(7);
                   }
               })
            .readFields<IoMInstance>();
    };
    EXPECT_EQ(instanceAt(141).reservedValue(), -4);
    EXPECT_EQ(instanceAt(142).reservedValue(), 77);
    const IoMInstance old = instanceAt(299);
    EXPECT_EQ(old.userObjectId().getUserNumber(), 7);
    EXPECT_EQ(old.userObjectId().getUserName(), QStringLiteral("Front door"));
    EXPECT_EQ(old.moduleNumber(), 3u);
    EXPECT_EQ(old.propertyValue(QStringLiteral("ip")).toString(), QStringLiteral("10.0.0.2"));
    EXPECT_FALSE(old.propertyValue(QStringLiteral("missing")).isValid());
    EXPECT_EQ(instanceAt(300).userObjectId(), UserObjectId(9, QStringLiteral("Door")));

    // What was read from the flat form is written back framed.
    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { old.write(out); });
    const QByteArray expected = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) {
        out << quint32(3) << quint32(77);
        Model::writeMap(out, old.propertyValues());
        out.openTag(441, true);
        out << quint32(7) << QStringLiteral("Front door");
        out.closeTag(441);
    });
    EXPECT_EQ(bytes.toHex().toStdString(), expected.toHex().toStdString());
}

TEST(IoModuleStreams, TrackerDropsTheOldUuidMap)
{
    for (quint16 v : {121, 122}) {
        const auto tracker = Stored(Form::Binary, v, [&](OutStream& out) {
                                 out.openTag(ClassCode::Map, true);
                                 out << quint32(1);
                                 out.openTag(331, true);
                                 out << quint32(16) << quint16(0);
                                 out.closeTag(331);
                                 out << quint32(2);
                                 out.closeTag(ClassCode::Map);
                                 if (v <= 121) {
                                     out.openTag(ClassCode::Map, true);
                                     out << quint32(1) << QUuid::createUuid() << quint32(2);
                                     out.closeTag(ClassCode::Map);
                                 }
                                 out.openTag(ClassCode::Map, true);
                                 boost::dynamic_bitset<unsigned long> bits(8);
                                 bits.set().reset(0);
                                 out << quint32(1) << quint32(16) << bits;
                                 out.closeTag(ClassCode::Map);
                             }).readFields<IoMTypeTracker>();
        EXPECT_EQ(tracker.findType({16, 0}), 2u) << v;
        ASSERT_EQ(tracker.freeNumbers().at(16).size(), 8u);
        EXPECT_FALSE(tracker.freeNumbers().at(16).test(0));
    }
}

// ---- Newest form

IoModule richModule()
{
    IoModule m;
    m.setSourcePath(QStringLiteral("/packages/relay/package.json"));
    IoMPackage& p = m.package();
    p.uuid = QUuid::createUuid();
    p.version = SoftwareVersion(1, 4, 0, SoftwareVersion::Beta | 3);
    p.ioModuleApiVersion = SoftwareVersion(2, 8, 1);
    p.controllerApiVersion = 11;
    p.name = QStringLiteral("Relay");
    p.author = {QStringLiteral("Ann"), QStringLiteral("a@x.org"), QUrl(QStringLiteral("https://x.org/ä b"))};
    p.contributors = {{QStringLiteral("Bo"), {}, {}}};
    p.category = QStringLiteral("Power");
    p.status = QStringLiteral("beta");
    p.config = QStringLiteral("config.json");
    p.instanceMain = QStringLiteral("init.lua");
    p.moduleMain = QStringLiteral("module.lua");
    p.sources = {QStringLiteral("util.lua")};

    IoMConfiguration& c = m.configuration();
    c.shortName = QStringLiteral("REL");
    c.icon = QStringLiteral("icon.png");
    c.setTriggersCanMatchAnyInstance(true);
    IoMInstanceStatusVariable status;
    status.setKey(QStringLiteral("k"));
    status.setLabel(QStringLiteral("Key"));
    c.addInstanceStatusVariable(status);

    IoMTemplateList triggers;
    for (quint8 type : {0, 1, 2, 3, 4, 5, 11, 12, 255}) {
        IoMPropertyTemplate property;
        property.name = QStringLiteral("p%1").arg(type);
        property.aka = {QStringLiteral("old")};
        property.type = IoMPropertyTemplate::String;
        property.variablesEnabled = type % 2;
        property.editor.setType(type);
        if (auto* d = property.editor.params<IoMDropdownParams>()) {
            d->items = {{QStringLiteral("a"), QVariant(1)}, {QStringLiteral("b"), QVariant::fromValue(IoMVariable{3, 2})}};
            d->defaultIndex = 1;
        }
        if (auto* d = property.editor.params<IoMMultipleDropdownParams>()) {
            d->items = {{QStringLiteral("a"), QVariant(1.5)}};
            d->defaultBits.resize(70);
            d->defaultBits.set(69);
            d->allowAny = true;
        }
        if (auto* s = property.editor.params<IoMSpinboxParams>())
            s->base = 16;
        if (auto* s = property.editor.params<IoMDoubleSpinboxParams>())
            s->defaultValue = 0.75;
        c.addInstanceProperty(property);
        c.addModuleProperty(property);
        IoMTriggerConditionActionTemplate t;
        t.name = QStringLiteral("t%1").arg(type);
        t.type = IoMTriggerConditionActionTemplate::Trigger;
        t.properties = {property};
        t.rateLimit = true;
        triggers.push_back(t);
    }
    c.setTemplates(16, triggers);
    c.setTemplates(18, {triggers.front()});
    for (quint16 i = 0; i < triggers.size(); ++i)
        m.setTemplateIndexOfType({16, quint16(i + 3)}, i);
    m.setTemplateIndexOfType({18, 0}, 0);
    m.setPropertyValues({{QStringLiteral("p0"), QVariant::fromValue(IoMVariable{-1, 200})},
                         {QStringLiteral("p1"), QVariant(7)}});
    return m;
}

class IoModuleForms : public ::testing::TestWithParam<Form> {};

TEST_P(IoModuleForms, WrittenModuleReadsBackEqualButForTheRateLimit)
{
    IoModule written = richModule();
    const std::unique_ptr<IoModule> read = ModelTest::roundTrip(written, GetParam());
    ASSERT_TRUE(read);
    EXPECT_FALSE(*read == written);
    for (auto& [kind, list] : written.configuration().templates()) {
        IoMTemplateList plain = list;
        for (auto& t : plain)
            t.rateLimit = false;
        written.configuration().setTemplates(kind, plain);
    }
    EXPECT_TRUE(*read == written);
    EXPECT_EQ(read->propertyValue(QStringLiteral("p0")).value<IoMVariable>(), (IoMVariable{-1, 200}));
    const std::unique_ptr<IoModule> copy(read->clone());
    EXPECT_TRUE(*copy == *read);

    IoMInstance instance;
    instance.setModuleNumber(4);
    instance.setReservedValue(-9);
    instance.userObjectId() = UserObjectId(12, QStringLiteral("Gate"));
    instance.setPropertyValues(written.defaultInstancePropertyValues());
    const std::unique_ptr<IoMInstance> instanceRead = ModelTest::roundTrip(instance, GetParam());
    ASSERT_TRUE(instanceRead);
    EXPECT_TRUE(*instanceRead == instance);

    IoMTypeTracker tracker;
    tracker.initialise(10, 20, 30);
    tracker.allocateType(17, 3);
    const std::unique_ptr<IoMTypeTracker> trackerRead = ModelTest::roundTrip(tracker, GetParam());
    ASSERT_TRUE(trackerRead);
    EXPECT_TRUE(*trackerRead == tracker);
}

INSTANTIATE_TEST_SUITE_P(Forms, IoModuleForms, ::testing::Values(Form::Binary, Form::Xml),
                         [](const auto& info) { return ModelTest::formName(info.param); });

TEST(IoModuleStreams, VariableDataStreamForm)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << IoMVariable{-2, 0x85};
    }
    EXPECT_EQ(bytes.toHex().toStdString(), "85fffe");
    QDataStream in(bytes);
    IoMVariable read;
    in >> read;
    EXPECT_EQ(read.kind, 0x85);
    EXPECT_EQ(read.number, -2);

    EXPECT_EQ(QMetaType::fromName("IoMVariable"), QMetaType::fromType<IoMVariable>());

    // In an archive stream the variant holds its fixed code, a null flag of 0 and the form above.
    const QByteArray stored = ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) {
        out << QVariant::fromValue(IoMVariable{-1, 200});
    });
    EXPECT_TRUE(stored.toHex().endsWith("0000045100c8ffff")) << stored.toHex().toStdString();
}

TEST(IoModuleStreams, TriggerDataIsTheTriggerModelsRecord)
{
    IoMTriggerData a{5, 7, {{QStringLiteral("x"), QVariant::fromValue(IoMVariable{1, 1})}}};
    IoMTriggerData b = a;
    EXPECT_TRUE(a == b);
    b.instanceNumber = 8;
    EXPECT_FALSE(a == b);
    const Stored stored(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { writeIoMTriggerData(out, a); });
    IoMTriggerData read;
    stored.read([&](InStream& in) { readIoMTriggerData(in, read); });
    EXPECT_TRUE(read == a);
}

// ---- Damaged data

TEST(IoModuleStreams, DamagedCountsFailInTheStream)
{
    // A dropdown claiming more items than the data holds.
    const Stored longList(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out << quint8(IoMPropertyEditorTemplate::Dropdown) << quint32(0xFFFFFFF0) << QStringLiteral("a")
            << QVariant(1);
    });
    EXPECT_NE(ModelTest::failureText([&] { longList.readFields<IoMPropertyEditorTemplate>(); }), "no exception");

    // A preselection longer than a multiple dropdown may have.
    const Stored longBits(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out << quint8(IoMPropertyEditorTemplate::MultiDropdown) << quint32(0);
        boost::dynamic_bitset<unsigned long> bits(65537);
        out << bits << QString() << false;
    });
    EXPECT_EQ(ModelTest::failureText([&] { longBits.readFields<IoMPropertyEditorTemplate>(); }),
              "Preselection of a multiple dropdown is too long");

    // A tracker number space past the 16-bit numbers.
    const Stored longSpace(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        Model::writeMap(out, std::map<IoMTypeKey, quint32>{});
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << quint32(16) << boost::dynamic_bitset<unsigned long>(65537);
        out.closeTag(ClassCode::Map);
    });
    EXPECT_EQ(ModelTest::failureText([&] { longSpace.readFields<IoMTypeTracker>(); }),
              "Type number set of an IO-module kind is too large");

    // A bit count far past the data fails at the end of the data.
    QByteArray cut = ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) {
        out << quint8(IoMPropertyEditorTemplate::MultiDropdown) << quint32(0);
        out.openTag(ClassCode::BitVector, true);
        out << quint32(0xFFFFFFFF);
    });
    QBuffer buffer(&cut);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(CurrentStreamVersion);
    IoMPropertyEditorTemplate editor;
    EXPECT_THROW(editor.read(in), std::runtime_error);
}

} // namespace
