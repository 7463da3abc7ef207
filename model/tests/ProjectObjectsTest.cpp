// Layouts, project properties and provenance, compositions and adjustments, remote devices.
#include "model/Composition.h"
#include "model/Layout.h"
#include "model/LegacyStreamedData.h"
#include "model/ProjectProperties.h"
#include "model/RemoteDevice.h"

#include "ModelTestSupport.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"

#include <cstring>

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;
using TestSupport::hexBytes;

namespace {

class Objects : public ::testing::TestWithParam<Form> {};
INSTANTIATE_TEST_SUITE_P(Forms, Objects, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return ModelTest::formName(info.param); });

Image maskImage(int w, int h, unsigned char seed)
{
    Image image(w, h, Image::FormatGrey8);
    for (int i = 0; i < image.byteCount(0); ++i)
        image.bits(0)[i] = static_cast<unsigned char>(seed + i * 7);
    return image;
}

// ---- Layouts ----

TEST_P(Objects, LayoutsAndBackgroundsRoundTrip)
{
    Layout layout;
    layout.setUserName(QStringLiteral("Ground\nfloor"));
    EXPECT_EQ(layout.getUserName(), QStringLiteral("Ground floor"));
    layout.setUserNumber(3);
    layout.properties().backgroundElements = {4, 2, 9};
    layout.properties().asymmetricGrid = true;
    layout.setGridSpacing(QPoint(100, 50));
    layout.setSpaceNumber(6);
    for (const Layout& l : {Layout(), layout})
        EXPECT_TRUE(*ModelTest::roundTrip(l, GetParam()) == l);

    BackgroundElement element;
    element.resourceId = QUuid::createUuid();
    element.path = QStringLiteral("plan.png");
    element.scale = 2.5;
    element.position = QPointF(10, 20);
    element.rectangle = QRectF(1, 2, 3, 4);
    element.setScaleMode(3);
    EXPECT_TRUE(*ModelTest::roundTrip(element, GetParam()) == element);
}

TEST(Layout, NewLayoutStoredForm)
{
    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) { Layout().write(out); });
    const QByteArray properties = ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) {
        out << QSize(8000, 6000) << quint32(0xFFFFFFFF);
        out.openTag(6, true);
        out << quint32(0);
        out.closeTag(6);
        out << true << quint32(0xFFA0A0A4) << QPoint(240, 240) << QPoint(4, 4) << false;
    });
    EXPECT_TRUE(bytes.contains(properties));
    EXPECT_BYTES_EQ(bytes.right(4), hexBytes("FF FF FF FF"));
}

TEST(Layout, OlderStreams)
{
    // One spacing and one subdivision count up to 762.
    const auto writeOld = [](quint16 version) {
        return Stored(Form::Binary, version, [version](OutStream& out) {
            out << QSize(100, 80) << quint32(0xFF102030);
            out.openTag(6, true);
            out << quint32(1) << quint32(5);
            out.closeTag(6);
            out << false << quint32(1);
            if (version > 762)
                out << QPoint(30, 40) << QPoint(2, 3) << true;
            else
                out << qint32(100) << qint32(5);
        });
    };
    const auto old = writeOld(762).readFields<LayoutProperties>();
    EXPECT_EQ(old.gridSpacing, QPoint(100, 100));
    EXPECT_EQ(old.gridSubdivisions, QPoint(5, 5));
    EXPECT_FALSE(old.asymmetricGrid);
    const auto current = writeOld(763).readFields<LayoutProperties>();
    EXPECT_EQ(current.gridSpacing, QPoint(30, 40));
    EXPECT_EQ(current.gridSubdivisions, QPoint(2, 3));
    EXPECT_TRUE(current.asymmetricGrid);
    EXPECT_EQ(current.backgroundElements, std::vector<quint32>{5});

    // Old backdrops go to the load's collector under (array, object number).
    struct Case {
        quint16 version;
        bool withBackdrop;
        int backgrounds;
        int elements;
    };
    const Case cases[] = {{12, true, 0, 0}, {61, true, 1, 0}, {61, false, 0, 0}, {62, true, 0, 1},
                          {302, true, 0, 1}, {302, false, 0, 0}};
    const QUuid image = QUuid::createUuid();
    for (const Case& c : cases) {
        const Stored stored(Form::Binary, c.version, [&](OutStream& out) {
            out << QSize(1, 1) << quint32(0);
            if (c.version <= 12)
                out << QStringLiteral("x") << quint8(1);
            else if (c.version <= 61)
                out << quint32(c.withBackdrop ? 7 : 0xFFFFFFFF) << quint8(2);
            else
                out << (c.withBackdrop ? image : QUuid()) << QStringLiteral("b.png") << quint8(2);
            out << true << quint32(0) << qint32(10) << qint32(2);
        });
        auto legacy = std::make_shared<LegacyStreamedData>();
        const auto read = stored.readFields<LayoutProperties>(
            {QVariant(quint32(4)), QVariant(quint32(23)), legacyStreamedDataValue(legacy)});
        EXPECT_EQ(int(legacy->resources.backgrounds.size()), c.backgrounds) << c.version;
        EXPECT_EQ(int(legacy->oldBackgroundElements.size()), c.elements) << c.version;
        if (c.backgrounds) {
            EXPECT_EQ(legacy->resources.backgrounds.at({23, 4}).key, 7);
            EXPECT_EQ(legacy->resources.backgrounds.at({23, 4}).scaleMode, 2);
        }
        if (c.elements) {
            const auto& element = *legacy->oldBackgroundElements.at({23, 4});
            EXPECT_EQ(element.resourceId, image);
            EXPECT_EQ(element.scale, 10.0);
            EXPECT_EQ(element.scaleMode, 2);
        }
        // Without a load there is no collector and nothing breaks.
        stored.readFields<LayoutProperties>();
    }

    // A layout of 299 has no space number; its user id is flat, number first.
    const Stored v299(Form::Binary, 299, [](OutStream& out) {
        out << quint32(12) << QStringLiteral("Old");
        out.openTag(169, true);
        out << QSize(1, 1) << quint32(0) << QUuid() << QString() << quint8(0);
        out << true << quint32(0) << qint32(10) << qint32(2);
        out.closeTag(169);
    });
    const auto layout = v299.readFields<Layout>();
    EXPECT_EQ(layout.getSpaceNumber(), 0xFFFFFFFFu);
    EXPECT_EQ(layout.getUserName(), QStringLiteral("Old"));
    EXPECT_EQ(layout.getUserNumber(), 12);
}

TEST(BackgroundElement, EqualityIsFuzzyOnlyInPosition)
{
    BackgroundElement a;
    a.position = QPointF(100, 200);
    BackgroundElement b = a;
    b.position = QPointF(100 + 1e-11, 200);
    EXPECT_TRUE(a == b);
    b.scale = 1.0 + 1e-15;
    EXPECT_FALSE(a == b);
}

// ---- Project properties and provenance ----

TEST_P(Objects, ProjectPropertiesRoundTrip)
{
    ProjectProperties edited;
    edited.setDescription(QStringLiteral("Site\nA"), QStringLiteral("Me"), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(edited.getUserName(), QStringLiteral("Site A"));
    EXPECT_EQ(edited.getNotes(), QStringLiteral("line 1\nline 2"));
    LocationData location;
    location.latitude = GeoCoord::fromParts(false, 51, 30, 0);
    location.longitude = GeoCoord::fromParts(true, 0, 7, 0);
    location.name = QStringLiteral("London");
    location.dstEnabled = true;
    edited.setLocation(location);
    edited.setLocale(LocaleData(true, QStringLiteral("MM/dd/yyyy")));
    edited.setSecurePassword(QStringLiteral("päss word"));
    edited.setDefaultLayoutGridSpacing(QPoint(10, 20));
    edited.setCloudSiteId(QStringLiteral("site-1"));
    edited.setOverridePriority(-3);
    for (const ProjectProperties& p : {ProjectProperties(), edited}) {
        const auto back = ModelTest::roundTrip(p, GetParam());
        EXPECT_TRUE(*back == p);
        EXPECT_EQ(back->getSecurePassword(), p.getSecurePassword());
    }
}

TEST(ProjectProperties, SecurePasswordIsKeptScrambled)
{
    ProjectProperties properties;
    EXPECT_EQ(properties.getSecurePassword(), QString());
    EXPECT_EQ(properties.getSecurePasswordKey(), 0u);
    properties.setSecurePassword(QStringLiteral("secret sACN"));
    const quint32 key = properties.getSecurePasswordKey();
    EXPECT_NE(key, 0u);
    EXPECT_EQ(properties.getSecurePassword(), QStringLiteral("secret sACN"));
    // Neither the stored bytes nor the written stream hold the text, not even its first byte.
    const QByteArray scrambled = properties.getScrambledSecurePassword();
    EXPECT_EQ(scrambled.size(), 11);
    EXPECT_NE(scrambled.at(0), 's');
    EXPECT_FALSE(scrambled.contains("secret"));
    const QByteArray stream = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { properties.write(out); });
    EXPECT_FALSE(stream.contains("secret"));
    // The key stays for later passwords; an empty password means standard sACN.
    properties.setSecurePassword(QStringLiteral("other"));
    EXPECT_EQ(properties.getSecurePasswordKey(), key);
    properties.setSecurePassword(QString());
    EXPECT_FALSE(properties.hasSecurePassword());
    EXPECT_EQ(properties.getSecurePasswordKey(), key);
}

// A properties stream of an old version, written field by field.
Stored oldProperties(quint16 v, quint32 mask, quint8 longitudeFlag)
{
    return Stored(Form::Binary, v, [=](OutStream& out) {
        out << QStringLiteral("file");
        if (v >= 654)
            out << quint32(0x1234);
        out << QStringLiteral("user") << QStringLiteral("author") << QStringLiteral("notes");
        bool inlineLocation = v < 80;
        if (v >= 80) {
            out << mask;
            if (v <= 693 && v < 120)
                inlineLocation = true;
            else
                out << quint32(3);
            if (!inlineLocation && v < 406)
                inlineLocation = true;
        }
        if (inlineLocation) {
            out << quint8(0) << quint8(10) << quint8(0) << quint8(0);
            out << longitudeFlag << quint8(20) << quint8(0) << quint8(0);
            out << qint16(60) << QStringLiteral("Place");
            out << quint8(3) << quint8(7) << quint8(0) << quint8(0) << quint16(120);
            out << quint8(10) << quint8(7) << quint8(0) << quint8(0) << quint16(180);
            out << true;
        } else {
            Model::writeRecord(out, LocationData());
            Model::writeRecord(out, LocaleData(false, QStringLiteral("dd/MM/yyyy")));
        }
        out << quint32(0xFFFFFFFF) << quint32(0);
        if (v >= 190)
            out << false;
        if (v >= 22)
            out << qint32(0);
        out << QStringLiteral("%X") << QStringLiteral("%x") << quint32(1) << quint32(2);
        if (v >= 300)
            out << quint16(2);
        if (v >= 100) {
            out << quint16(5);
            if (v >= 271)
                out << QString() << QString();
            if (v >= 261)
                out << QString();
            if (v >= 259) {
                out << QString();
                if (v >= 654)
                    out << QByteArray();
            }
        }
        // The default layout settings in the form of the version.
        out.openTag(169, true);
        out << QSize(8000, 6000) << quint32(0xFFFFFFFF);
        if (v <= 12) {
            out << QString() << quint8(0);
        } else if (v <= 61) {
            out << quint32(0xFFFFFFFF) << quint8(0);
        } else if (v <= 302) {
            out << QUuid() << QString() << quint8(0);
        } else {
            out.openTag(6, true);
            out << quint32(0);
            out.closeTag(6);
        }
        out << true << quint32(0xFFA0A0A4) << qint32(240) << qint32(4);
        out.closeTag(169);
    });
}

TEST(ProjectProperties, OlderStreams)
{
    struct Case {
        quint16 version;
        quint32 stored;
        quint32 loaded;
        quint32 updateChoice;
    };
    const Case cases[] = {
        {693, 255, 0xFFFF, 3}, {693, 0x82, 0x182, 3}, {700, 0x82, 0x182, 3}, {714, 0x82, 0x82, 3},
        {100, 0x82, 0x182, 0},  {406, 0x82, 0x182, 3}, {79, 0x82, 0x182, 0},
    };
    for (const Case& c : cases) {
        const auto p = oldProperties(c.version, c.stored, 1).readFields<ProjectProperties>();
        EXPECT_EQ(p.getResourceTypeMask(), c.loaded) << c.version;
        EXPECT_EQ(p.getResourceUpdateChoice(), c.updateChoice) << c.version;
        EXPECT_EQ(p.getFileName(), QStringLiteral("file"));
        EXPECT_EQ(p.getAuthor(), QStringLiteral("author"));
    }
    // The inline location of old streams; up to 34 the longitude flag is inverted.
    const auto v100 = oldProperties(100, 0x82, 1).readFields<ProjectProperties>();
    EXPECT_EQ(v100.getLocation().name, QStringLiteral("Place"));
    EXPECT_EQ(v100.getLocation().utcOffset, 60);
    EXPECT_EQ(v100.getLocation().dstEnd.month, 10);
    EXPECT_TRUE(v100.isDstEnabled());
    EXPECT_EQ(v100.getLocation().longitude.flag, 1);
    EXPECT_EQ(oldProperties(30, 0, 0).readFields<ProjectProperties>().getLocation().longitude.flag, 1);
    EXPECT_EQ(oldProperties(30, 0, 1).readFields<ProjectProperties>().getLocation().longitude.flag, 0);
    EXPECT_EQ(oldProperties(35, 0, 0).readFields<ProjectProperties>().getLocation().longitude.flag, 0);
}

TEST_P(Objects, ProvenanceCollapsesSavesOfOneBuild)
{
    ProjectProvenance provenance;
    EXPECT_EQ(provenance.getLatestRevision(), 0u);
    ProvenanceRecord build{SoftwareVersion(2, 16, 5, 0x42), QStringLiteral("abc123"), 780, QStringLiteral("Linux")};
    provenance.addRevision(build);
    EXPECT_EQ(provenance.getLatestRevision(), 1u);
    provenance.addRevision(build);
    ASSERT_EQ(provenance.revisions().size(), 1u);
    EXPECT_EQ(provenance.revisions().begin()->first, 2u);
    ProvenanceRecord other = build;
    other.buildRevision = QStringLiteral("def456");
    provenance.addRevision(other);
    EXPECT_EQ(provenance.getLatestRevision(), 3u);
    EXPECT_EQ(provenance.revisions().size(), 2u);
    const auto back = ModelTest::roundTrip(provenance, GetParam());
    EXPECT_EQ(back->revisions(), provenance.revisions());
}

// ---- Compositions and adjustments ----

TEST(Composition, InstancesAndTheirPackedIds)
{
    Composition c;
    EXPECT_EQ(c.getFirstContentTargetInstance(), 255);
    EXPECT_EQ(c.addContentTarget(3, QSize(100, 50), QPointF(10, 10)), 0x30);
    EXPECT_EQ(c.addContentTarget(3, QSize(7, 7), QPointF(20, 10)), 0x31);
    EXPECT_EQ(c.getContentTarget(3)->size, QSize(100, 50));
    EXPECT_EQ(c.getContentTarget(3)->getInstance(1)->position, QPointF(20, 10));
    EXPECT_EQ(c.addContentTarget(5, QSize(1, 1), QPointF()), 0x50);
    ContentTargetInstance moved;
    ASSERT_TRUE(c.getContentTarget(5)->insertInstance(2, moved));
    EXPECT_FALSE(c.getContentTarget(5)->insertInstance(2, moved));
    c.removeContentTargetInstance(0x50);
    EXPECT_EQ(c.getNextContentTargetInstance(0x31), 0x52);
    EXPECT_EQ(c.getNextContentTargetInstance(0x52), 255);
    EXPECT_EQ(c.getNextContentTargetInstance(0x71), 255);
    EXPECT_EQ(c.getPreviousContentTargetInstance(0x52), 0x31);
    EXPECT_EQ(c.getPreviousContentTargetInstance(0x30), 255);
    EXPECT_EQ(c.getFirstContentTargetInstance(), 0x30);
    EXPECT_EQ(c.getLastContentTargetInstance(), 0x52);
    EXPECT_EQ(c.getContentTargetInstanceCount(), 3);
    EXPECT_TRUE(c.hasContentTargetInstance(0x31));
    EXPECT_FALSE(c.hasContentTargetInstance(0x32));

    // Ids are reused from the bottom; a ninth instance is refused.
    ContentTarget t;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.addInstance(), i);
    t.removeInstance(1);
    EXPECT_EQ(t.addInstance(), 1);
    while (t.instanceCount() < 8)
        t.addInstance();
    EXPECT_EQ(t.addInstance(), -1);
    ASSERT_TRUE(c.insertContentTarget(9, t));
    EXPECT_EQ(c.addContentTarget(9, QSize(1, 1), QPointF()), 255);
    EXPECT_EQ(c.addContentTarget(16, QSize(1, 1), QPointF()), 255);

    // Removing the only instance removes the target.
    c.removeContentTargetInstance(0x52);
    EXPECT_FALSE(c.hasContentTarget(5));

    ContentTargetInstance flags;
    flags.setFlipped(true);
    flags.setRotationInverted(true);
    flags.setFlipped(false);
    EXPECT_EQ(flags.flags, 0x04);
}

TEST_P(Objects, CompositionsAndAdjustmentsRoundTripWithTheirMasks)
{
    Composition c;
    c.setUserName(QStringLiteral("Wall"));
    c.setControllerNumber(4);
    c.addContentTarget(1, QSize(6, 3), QPointF(1.5, 2));
    ContentTarget* target = c.getContentTarget(1);
    target->rotation = 90;
    target->setWrapOnX(true);
    target->setBlurRadius(12);
    target->setMultiplier(3);
    target->mask.kind = OutputMask::ImageMask;
    target->mask.inverted = true;
    target->mask.resourceId = QUuid::createUuid();
    target->mask.path = QStringLiteral("mask.png");
    target->mask.image = maskImage(6, 3, 9);
    c.getContentTarget(1)->getInstance(0)->setMirrored(true);
    const auto back = ModelTest::roundTrip(c, GetParam());
    EXPECT_TRUE(*back == c);

    Adjustment a;
    a.size = QSize(4, 5);
    a.position = QPointF(3, 4);
    a.mask.kind = OutputMask::Parameters;
    a.mask.firstParameter = 7;
    a.mask.secondParameter = 8;
    a.mask.image = maskImage(4, 5, 1);
    a.setRedGain(0.5f);
    a.setRotationInverted(true);
    a.setRotationCentre(QPointF(1, 1));
    for (const Adjustment& adj : {Adjustment(), a}) {
        const auto backAdj = ModelTest::roundTrip(adj, GetParam());
        EXPECT_TRUE(*backAdj == adj);
    }
    // A copy shares the mask pixels.
    const std::unique_ptr<Adjustment> copy(a.clone());
    EXPECT_EQ(copy->mask.image.bits(0), a.mask.image.bits(0));
}

TEST(Composition, OlderStreams)
{
    // Rotation in the coarser unit up to 149; the other reference point up to 174; the mask
    // from 174.
    struct Case {
        quint16 version;
        qint32 rotation;
        QPointF position;
        bool mask;
    };
    const Case cases[] = {{149, 32400, QPointF(45.5, 40.5), false},
                          {150, 90, QPointF(45.5, 40.5), false},
                          {173, 90, QPointF(45.5, 40.5), false},
                          {174, 90, QPointF(45.5, 40.5), true},
                          {175, 90, QPointF(50, 50), true}};
    for (const Case& c : cases) {
        const Stored stored(Form::Binary, c.version, [&](OutStream& out) {
            out << QSize(10, 20) << qint32(90) << QPointF(50, 50);
            out << true << false;
            if (c.version >= 176)
                out << quint32(0);
            if (c.mask) {
                out.openTag(402, true);
                out << quint8(1) << false << quint8(1) << quint8(2);
                QByteArray pixels(Image(10, 20, Image::FormatGrey8).byteCount(0), 'x');
                out.writeRawData(pixels.constData(), pixels.size());
                out.closeTag(402);
            }
            out.openTag(8, true);
            out << quint32(0);
            out.closeTag(8);
        });
        const auto t = stored.readFields<ContentTarget>();
        EXPECT_EQ(t.rotation, c.rotation) << c.version;
        EXPECT_EQ(t.position, c.position) << c.version;
        EXPECT_EQ(t.mask.kind, c.mask ? 1 : 0) << c.version;
        EXPECT_EQ(t.mask.image.isNull(), !c.mask) << c.version;
    }

    // A composition of 61 has no targets; 62 reads the map. Below 300 the name comes first.
    for (quint16 version : {quint16(61), quint16(62)}) {
        const Stored stored(Form::Binary, version, [&](OutStream& out) {
            out << QStringLiteral("Old") << quint32(5) << quint32(2);
            if (version >= 62) {
                out.openTag(8, true);
                out << quint32(0);
                out.closeTag(8);
            }
        });
        const auto read = stored.readFields<Composition>();
        EXPECT_EQ(read.getUserName(), QStringLiteral("Old"));
        EXPECT_EQ(read.userId().getUserNumber(), 5);
        EXPECT_EQ(read.getControllerNumber(), 2u);
    }

    // An adjustment of 299 has no rotation-inverted flag; below 174 an old mask is noted in the
    // load's collector under the adjustment's number.
    const Stored old(Form::Binary, 173, [](OutStream& out) {
        out << quint32(1) << QStringLiteral("Adj") << quint32(0) << QPointF() << QSize(4, 4) << qint32(0) << QPointF();
        out << quint32(1) << quint32(0);
        out << 1.0f << 1.0f << 1.0f << 0.5f;
    });
    auto legacy = std::make_shared<LegacyStreamedData>();
    const auto adj = old.readFields<Adjustment>({QVariant(quint32(6)), QVariant(quint32(43)), legacyStreamedDataValue(legacy)});
    EXPECT_FALSE(adj.isRotationInverted());
    EXPECT_EQ(adj.getIntensityGain(), 0.5f);
    ASSERT_GT(legacy->oldAdjustmentMasks.size(), 6u);
    EXPECT_TRUE(legacy->oldAdjustmentMasks.test(6));
    // The two old values stay in the mask for the load fix-ups that rebuild it.
    EXPECT_EQ(adj.mask.kind, OutputMask::None);
    EXPECT_EQ(adj.mask.firstParameter, 1);
    EXPECT_EQ(adj.mask.secondParameter, 0);
}

TEST(OutputMask, BadSizesAreStreamErrorsAndTheContextValueComesBack)
{
    const QSize sizes[] = {QSize(-1, -1), QSize(0, 5), QSize(100000, 100000), QSize(-5, 100)};
    for (const QSize& size : sizes) {
        const Stored stored(Form::Binary, CurrentStreamVersion, [&](OutStream& out) {
            out.openTag(402, true);
            out << quint8(2) << false << QUuid() << QStringLiteral("m.png");
            out.closeTag(402);
        });
        const QVariant marker(QStringLiteral("collector"));
        const std::string failure = ModelTest::failureText([&] {
            stored.read(
                [&](InStream& in) {
                    OutputMask mask;
                    try {
                        mask.readFramed(in, size);
                    } catch (...) {
                        EXPECT_EQ(in.contextValue(2), marker);
                        throw;
                    }
                },
                {QVariant(), QVariant(), marker});
        });
        EXPECT_NE(failure.find("Output mask"), std::string::npos) << failure;
    }
    // A good read puts the value back as well.
    const Stored good(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { OutputMask().writeFramed(out, QSize(2, 2)); });
    good.read(
        [&](InStream& in) {
            OutputMask mask;
            mask.readFramed(in, QSize(2, 2));
            EXPECT_EQ(in.contextValue(2).toInt(), 42);
        },
        {QVariant(), QVariant(), QVariant(42)});

    // A mask whose owner has no size is stored as no mask, so that it can be read back.
    OutputMask lone;
    lone.kind = OutputMask::Parameters;
    const Stored sizeless(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { lone.writeFramed(out, QSize(-1, -1)); });
    sizeless.read([&](InStream& in) {
        OutputMask mask;
        mask.readFramed(in, QSize(-1, -1));
        EXPECT_EQ(mask.kind, OutputMask::None);
    });
}

// ---- Remote devices ----

RemoteDevice device(quint8 type, quint8 number = 1)
{
    return RemoteDevice(RDKey{type, number});
}

TEST_P(Objects, EveryRemoteDeviceTypeRoundTrips)
{
    for (int type = 100; type <= 121; ++type) {
        RemoteDevice d = device(quint8(type), 3);
        d.setUserName(QStringLiteral("Unit\n%1").arg(type));
        d.setControllerId(2);
        d.setSerialNumber(QStringLiteral("SN%1").arg(type), 0);
        d.setSerialNumber(QStringLiteral("R%1").arg(type), 4);
        d.setPortType(0, 5);
        d.setHeldTimeout(321);
        d.setButtonConfig(1, {3, 100});
        d.setZekaGain(77);
        d.setDaliInterfaceId(0, 12);
        d.setFovPortMode(1, true);
        d.setPortsIndividually(true);
        d.setLinkedControllerId(9);
        d.setInterfaceConfigurationId(5);
        d.setInactiveTimeout(60);
        const auto back = ModelTest::roundTrip(d, GetParam());
        EXPECT_TRUE(*back == d) << type;
    }
}

TEST(RemoteDevice, TypeRulesAndAccessors)
{
    EXPECT_EQ(RemoteDevice::getMaxDeviceNumber(114), 4);
    EXPECT_EQ(RemoteDevice::getMaxDeviceNumber(111), 0);
    EXPECT_EQ(RemoteDevice::getMaxDeviceNumber(120), 0);
    EXPECT_TRUE(device(116, 0).isNumberUnbounded());
    EXPECT_TRUE(device(114, 5).isNumberUnbounded());
    EXPECT_FALSE(device(114, 4).isNumberUnbounded());
    EXPECT_TRUE(device(119).isIoPort(7));
    EXPECT_FALSE(device(102).isIoPort(4));
    EXPECT_FALSE(device(103).isIoPort(0));

    RemoteDevice fov = device(110);
    fov.setFovPortMode(0, true);
    fov.setFovPortMode(3, false);
    EXPECT_TRUE(fov.getFovPortMode(3)); // not individually: bit 0
    fov.setPortsIndividually(true);
    EXPECT_FALSE(fov.getFovPortMode(3));
    fov.setFovPortMode(3, true);
    EXPECT_TRUE(fov.getFovPortMode(3));
    EXPECT_FALSE(fov.getFovPortMode(10));

    EXPECT_EQ(device(106).getDaliInterfaceId(1), 0xFFFFFFFFu);
    EXPECT_EQ(device(115).getDaliInterfaceId(4), 0xFFFFFFFFu);
    RemoteDevice d4 = device(115);
    d4.setDaliInterfaceId(3, 8);
    EXPECT_TRUE(d4.usesDaliInterface(8));
    EXPECT_FALSE(device(106).usesDaliInterface(8));

    RemoteDevice wnq = device(116, 3);
    wnq.setTouchStationType(117);
    EXPECT_EQ(wnq.getType(), 117);
    EXPECT_EQ(wnq.getNumber(), 3);
    RemoteDevice zek = device(101);
    zek.setTouchStationType(117);
    EXPECT_EQ(zek.getType(), 101);

    RemoteDevice serials = device(101);
    serials.setSerialNumber(QStringLiteral("A"), 0);
    serials.setSerialNumber(QStringLiteral("B"), 3);
    serials.clearSerialNumber(0);
    serials.clearSerialNumber(3);
    ASSERT_EQ(serials.serialNumbers().size(), 1u);
    EXPECT_EQ(serials.getSerialNumber(0), QString());

    // Accessors of other types answer their none and change nothing.
    RemoteDevice ext = device(108);
    ext.setHeldTimeout(5);
    ext.setZekaGain(5);
    EXPECT_EQ(ext.getHeldTimeout(), 0);
    EXPECT_EQ(ext.getZekaGain(), 0);
    EXPECT_EQ(ext.getButtonConfig(0).intensity, 0);
    EXPECT_EQ(device(104).getButtonConfig(7).intensity, 255);
    EXPECT_EQ(device(104).getHeldTimeout(), 500);
    EXPECT_EQ(ext.getInterfaceConfigurationId(), 0xFFFFFFFFu);
}

TEST(RemoteDevice, StoredFormAndOlderStreams)
{
    // The interface configuration id is stored with its bytes reversed.
    RemoteDevice wnq = device(116, 0);
    wnq.setInterfaceConfigurationId(5);
    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { wnq.write(out); });
    EXPECT_TRUE(bytes.contains(hexBytes("05 00 00 00 32 19")));
    EXPECT_EQ(ModelTest::roundTrip(wnq, Form::Binary)->getInterfaceConfigurationId(), 5u);

    // A ZEK 08 stores no held timeout, repeat interval or startup flag.
    RemoteDevice zek08 = device(103);
    const QByteArray zekBytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { zek08.write(out); });
    const QByteArray zek80Bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { device(101).write(out); });
    EXPECT_EQ(zekBytes.size(), zek80Bytes.size() - 24 + 8 - 5);
    const auto back08 = ModelTest::roundTrip(zek08, Form::Binary);
    EXPECT_EQ(back08->getHeldTimeout(), 0);
    EXPECT_EQ(back08->getRepeatInterval(), 0);
    EXPECT_FALSE(back08->isCheckStateAtStartup());

    // Version 137: one serial text; version 138 with only index 2 gets index 0 added.
    const Stored v137(Form::Binary, 137, [](OutStream& out) {
        out.openTag(162, true);
        out << quint8(108) << quint8(1);
        out.closeTag(162);
        out << quint32(0) << QStringLiteral("ABC");
    });
    const auto d137 = v137.readFields<RemoteDevice>();
    ASSERT_EQ(d137.serialNumbers().size(), 1u);
    EXPECT_EQ(d137.getSerialNumber(0), QStringLiteral("ABC"));
    const Stored v138(Form::Binary, 138, [](OutStream& out) {
        out.openTag(162, true);
        out << quint8(108) << quint8(1);
        out.closeTag(162);
        out << quint32(0);
        out.openTag(8, true);
        out << quint32(1) << qint32(2) << QStringLiteral("X");
        out.closeTag(8);
    });
    const auto d138 = v138.readFields<RemoteDevice>();
    EXPECT_EQ(d138.serialNumbers().size(), 2u);
    EXPECT_EQ(d138.getSerialNumber(2), QStringLiteral("X"));

    // The older nested key record: the second byte is the type.
    const Stored nested(Form::Binary, 137, [](OutStream& out) {
        out.openTag(162, true);
        out.openTag(730, true);
        out << quint8(9) << quint8(110);
        out.closeTag(730);
        out << quint8(2);
        out.closeTag(162);
        out << quint32(0) << QString();
        // A node of 137: no SDI mode, protocol, hold flag or port modes.
    });
    const auto node = nested.readFields<RemoteDevice>();
    EXPECT_EQ(node.getType(), 110);
    EXPECT_EQ(node.getNumber(), 2);

    // An I/O unit of 92: no timeouts (0), the startup check true, configure flags true, and two
    // extra bytes after each trigger input.
    const Stored io(Form::Binary, 92, [](OutStream& out) {
        out.openTag(162, true);
        out << quint8(102) << quint8(1);
        out.closeTag(162);
        out << quint32(0) << QString();
        out << quint8(1) << quint32(9600) << quint8(8) << quint8(1) << quint8(0);
        for (int i = 0; i < 4; ++i)
            out << quint8(2) << quint8(0) << quint8(50);
        for (int i = 0; i < 4; ++i)
            out << quint8(3) << quint8(0) << quint8(0);
        out << true;
    });
    const auto unit = io.readFields<RemoteDevice>();
    EXPECT_EQ(unit.getPortType(4), 3);
    EXPECT_TRUE(unit.isCheckStateAtStartup());
    EXPECT_TRUE(unit.isConfigureInputsIndividually());
    EXPECT_TRUE(unit.isMaintainStateOnDeviceLoss());
}

} // namespace
