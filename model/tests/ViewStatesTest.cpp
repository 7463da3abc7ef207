#include "model/InteractionTransforms.h"
#include "model/MqttIntegrationSettings.h"
#include "model/PanelStates.h"
#include "model/PlanItemMaskState.h"
#include "model/UserInterfaceState.h"
#include "model/ViewStates.h"
#include "model/WebInterfaceProperties.h"
#include "model/LegacyStreamedData.h"
#include "model/Group.h"

#include "ModelTestSupport.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"

using ModelTest::BothForms;
using ModelTest::failureText;
using ModelTest::Form;
using ModelTest::Stored;
using TestSupport::hexBytes;

namespace {

class ViewStates : public ::testing::TestWithParam<Form> {};
INSTANTIATE_TEST_SUITE_P(Forms, ViewStates, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return ModelTest::formName(info.param); });

// ---- interaction transforms -------------------------------------------------------------

struct TransformCase {
    quint32 id;
    quint32 input;
    quint32 output;
    const char* name;
    const char* description;
    const char* prompt;
};

TEST(InteractionTransforms, FamilyKindsAndTexts)
{
    const TransformCase cases[] = {
        {691, 2, 2, "Flip", "Flip the output", "Edit the Flip properties"},
        {524, 2, 4, "Toggle", "Toggle between two values", "Edit the Toggle properties"},
        {530, 2, 4, "Raise/Lower", "Raise or lower the current level", "Edit the Raise/Lower properties"},
        {525, 4, 2, "Threshold", "Test if the level has crossed a threshold", "Edit the Threshold properties"},
        {552, 2, 6, "Advance", "Advance to the next scene", "Edit the Advance properties"},
        {526, 6, 2, "Scene match", "Test if the scene is a match", "Edit the Scene match properties"},
        {570, 3, 6, "Mapping", "Associate numbers with project scenes", "Edit scene mapping"},
        {572, 6, 3, "Number", "Assign a number to a scene", "Edit the Number properties"},
        {527, 2, 6, "Toggle", "Toggle between two scenes", "Edit the Toggle properties"},
        {551, 2, 5, "Advance", "Advance to the next tag", "Edit the Advance properties"},
        {528, 5, 2, "Matches", "Test if the tag is a match", "Edit the Matches properties"},
        {585, 5, 4, "Level", "Get a level for a tag", "Edit the Level properties"},
        {622, 3, 5, "Mapping", "Associate numbers with project tags", "Edit tag mapping"},
        {529, 2, 5, "Toggle", "Toggle between two tags", "Edit the Toggle properties"},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.id);
        const auto* meta = InteractionTransforms::metaDataOf(c.id);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->inputKind, c.input);
        EXPECT_EQ(meta->outputKind, c.output);
        EXPECT_EQ(meta->getName(), QString::fromLatin1(c.name));
        EXPECT_EQ(meta->getDescription(), QString::fromLatin1(c.description));
        EXPECT_EQ(meta->getEditPrompt(), QString::fromLatin1(c.prompt));
        EXPECT_EQ(Archive::typeName(c.id), QLatin1String(Model::typeEntry(c.id)->name));

        // Made from its id, it streams as a binding's member and keeps its class.
        for (const Form form : BothForms) {
            std::unique_ptr<Archive::ObjectBase> made(Archive::createObject(c.id));
            const auto& transform = *static_cast<Model::FamilyHolder<InteractionTransformDefinition>&>(*made).value;
            const Stored stored(form, CurrentStreamVersion,
                                [&](OutStream& out) { InteractionTransforms::writeTransform(out, &transform); });
            std::shared_ptr<InteractionTransformDefinition> back;
            stored.read([&](InStream& in) { back = InteractionTransforms::readTransform(in); });
            ASSERT_TRUE(back);
            EXPECT_EQ(back->typeId(), c.id);
            EXPECT_EQ(&back->classMetaData(), meta);
            EXPECT_EQ(back->clone()->typeId(), c.id);
        }
    }
    EXPECT_EQ(InteractionTransforms::metaDataOf(126), nullptr);
}

TEST_P(ViewStates, TransformMemberNullFrameAndForeignIds)
{
    const Stored none(GetParam(), CurrentStreamVersion,
                      [](OutStream& out) { InteractionTransforms::writeTransform(out, nullptr); });
    none.read([](InStream& in) { EXPECT_EQ(InteractionTransforms::readTransform(in), nullptr); });

    // A frame of another family's class is refused before anything of it is read.
    const Stored foreign(GetParam(), CurrentStreamVersion, [](OutStream& out) {
        const PlanItemMaskState mask;
        Model::writeObject(out, &mask);
    });
    EXPECT_EQ(failureText([&] { foreign.read([](InStream& in) { InteractionTransforms::readTransform(in); }); }),
              "Stored type 520 (PlanItemMaskState) is not a interaction transform");
}

// ---- tab bars and plan views ------------------------------------------------------------

TEST(TabBarState, RemoveAndInsertTabs)
{
    struct Case {
        std::vector<quint32> keys;
        quint32 current;
        quint32 removed;
        std::vector<quint32> keysAfter;
        quint32 currentAfter;
    };
    const Case cases[] = {
        {{1, 2, 3}, 2, 2, {1, 3}, 3},
        {{1, 2, 3}, 3, 3, {1, 2}, 2},
        {{1, 2, 3}, 1, 2, {1, 3}, 1},
        {{4}, 4, 4, {}, 0xFFFFFFFF},
        {{1, 2, 3}, 2, 9, {1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        DaliViewState s;
        s.tabKeys = c.keys;
        s.currentTab = c.current;
        s.removeTab(c.removed);
        EXPECT_EQ(s.tabKeys, c.keysAfter);
        EXPECT_EQ(s.currentTab, c.currentAfter);
    }
    DaliViewState s;
    s.tabKeys = {1, 2, 3};
    s.currentTab = 1;
    s.insertTab(7, 8);
    s.insertTab(0, 9);
    EXPECT_EQ(s.tabKeys, (std::vector<quint32>{9, 1, 2, 3, 8}));
    EXPECT_EQ(s.currentTab, 1u);
}

TEST(PlanState, RecordsAreMadeWithTheirDefaults)
{
    LayoutManagerState s;
    PlanTransformData out;
    out.zoomLevel = 7;
    EXPECT_FALSE(s.getPlanViewState(3, out));
    EXPECT_EQ(out.zoomLevel, 7u);
    s.setCentre(3, QPointF(1.5, -2));
    ASSERT_TRUE(s.getPlanViewState(3, out));
    EXPECT_EQ(out, (PlanTransformData{100, QPointF(1.5, -2), true}));
    s.setZoomLevel(4, 250);
    ASSERT_TRUE(s.getPlanViewState(4, out));
    EXPECT_EQ(out, (PlanTransformData{250, QPointF(0, 0), false}));
    s.removePlanViewState(4);
    EXPECT_FALSE(s.getPlanViewState(4, out));
}

TEST(PlanState, CentreFlagIsStoredFromVersion32)
{
    for (const Form form : BothForms) {
        for (const quint16 version : {quint16(31), quint16(32)}) {
            const Stored stored(form, version, [](OutStream& out) {
                out << quint32(80) << QPointF(3, 4);
                if (out.version() >= 32)
                    out << false;
            });
            const auto data = stored.readFields<PlanTransformData>();
            EXPECT_EQ(data.zoomLevel, 80u);
            EXPECT_EQ(data.centre, QPointF(3, 4));
            EXPECT_EQ(data.centreSet, version == 31) << version;
        }
    }
}

TEST(PlanState, StoredForm)
{
    PixelMatrixViewState s;
    s.tabKeys = {5};
    s.currentTab = 5;
    s.setZoomLevel(5, 200);
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { s.write(out); }),
                    hexBytes("0006 00000001 00000005"
                             "00000005"
                             "0008 00000001 00000005"
                             "00A5 000000C8 0000000000000000 0000000000000000 00"));
}

TEST(TimelineViewState, RangesFiltersAndOldVersions)
{
    TimelineViewState s;
    TimelineTransformData out{1, 2};
    EXPECT_FALSE(s.getTimelineView(4, out));
    EXPECT_EQ(out, (TimelineTransformData{1, 2}));
    s.setTimelineView(4, {500, 9000});
    ASSERT_TRUE(s.getTimelineView(4, out));
    EXPECT_EQ(out, (TimelineTransformData{500, 9000}));
    s.setPresetLibraryFilter({65541, 3});
    EXPECT_EQ(s.presetLibraryFilter(), (std::vector<TimelineViewState::TimelineRowType>{5, 3}));
    EXPECT_EQ(TimelineTransformData().start, INT_MAX);

    for (const Form form : BothForms) {
        // Version 105: no filter and no row list.
        const Stored old(form, 105, [](OutStream& out) {
            TimelineViewState tabs;
            tabs.tabKeys = {2};
            static_cast<AbstractTabBarState&>(tabs).AbstractTabBarState::write(out);
            Model::writeMap(out, std::map<quint32, TimelineTransformData>{{2, {10, 20}}});
        });
        TimelineViewState read = old.readFields<TimelineViewState>();
        EXPECT_EQ(read.tabKeys, std::vector<quint32>{2});
        EXPECT_TRUE(read.presetFilter.empty());
        EXPECT_TRUE(read.rowList.empty());
        EXPECT_EQ(read.timelineViews.at(2), (TimelineTransformData{10, 20}));
        // Written again, both frames are there with the count 0.
        TimelineViewState again = *ModelTest::roundTrip(read, form);
        EXPECT_TRUE(again == read);

        // Version 179: the filter but no row list.
        const Stored mid(form, 179, [](OutStream& out) {
            TimelineViewState t;
            static_cast<AbstractTabBarState&>(t).AbstractTabBarState::write(out);
            Model::writeMap(out, t.timelineViews);
            Model::writeVector(out, std::vector<quint16>{7});
        });
        EXPECT_EQ(mid.readFields<TimelineViewState>().presetFilter, std::vector<quint16>{7});

        s.rowList = {1, 2};
        EXPECT_TRUE(*ModelTest::roundTrip(s, form) == s);
    }
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { TimelineViewState().write(out); }),
                    hexBytes("0006 00000000 FFFFFFFF 0008 00000000 0006 00000000 0006 00000000"));
}

TEST(TriggerViewState, EditorPositions)
{
    TriggerViewState s;
    EXPECT_EQ(s.sourceCodeEditorData(3), (SourceCodeEditorData{0, -1, -1}));
    EXPECT_TRUE(s.editorPositions.empty());
    s.setScrollPosition(3, 40);
    EXPECT_EQ(s.sourceCodeEditorData(3), (SourceCodeEditorData{40, -1, -1}));
    s.setCursor(4, 12, 8);
    EXPECT_EQ(s.sourceCodeEditorData(4), (SourceCodeEditorData{0, 12, 8}));
    EXPECT_EQ(s.cursorPosition(4), 12);
    EXPECT_EQ(s.scrollPosition(9), 0);
    EXPECT_EQ(s.cursorPosition(9), -1);
    s.columnWidths = {100, 80};

    for (const Form form : BothForms) {
        EXPECT_TRUE(*ModelTest::roundTrip(s, form) == s);
        // Version 100 has no editor positions.
        const Stored old(form, 100, [&](OutStream& out) {
            static_cast<const AbstractTabBarState&>(s).AbstractTabBarState::write(out);
            Model::writeVector(out, s.columnWidths);
        });
        const auto read = old.readFields<TriggerViewState>();
        EXPECT_EQ(read.columnWidths, s.columnWidths);
        EXPECT_TRUE(read.editorPositions.empty());
    }
}

TEST_P(ViewStates, TabStatesRoundTripAndCloneWithoutNumber)
{
    LayoutManagerState layouts;
    layouts.tabKeys = {3, 1};
    layouts.currentTab = 1;
    layouts.setCentre(1, QPointF(-4.25, 8));
    layouts.objectId = 2;
    const auto back = ModelTest::roundTrip(layouts, GetParam());
    EXPECT_TRUE(*back == layouts);
    std::unique_ptr<LayoutManagerState> copy(layouts.clone());
    EXPECT_EQ(copy->objectId, Archive::INVALID_OBJECT);
    EXPECT_TRUE(*copy == layouts);

    IoMManagerState ioms;
    ioms.tabKeys = {6};
    EXPECT_EQ(ModelTest::roundTrip(ioms, GetParam())->tabKeys, std::vector<quint32>{6});
}

// ---- panels and wizards -----------------------------------------------------------------

TEST(PanelStates, PatchViewWidths)
{
    PatchViewState s;
    const qint32 expected[] = {200, 150, 200, 150, 150, 200, 175, 150};
    for (quint16 column = 0; column < 8; ++column)
        EXPECT_EQ(s.columnWidth(column), expected[column]) << column;
    s.setColumnWidth(5, 90);
    EXPECT_EQ(s.columnWidth(5), 90);

    for (const Form form : BothForms) {
        // A stored map replaces the defaults entirely; an empty one leaves every column at 200.
        const Stored empty(form, CurrentStreamVersion, [](OutStream& out) { Model::writeMap(out, std::map<quint16, qint32>{}); });
        const auto read = empty.readFields<PatchViewState>();
        for (quint16 column = 0; column < 8; ++column)
            EXPECT_EQ(read.columnWidth(column), 200);
        EXPECT_TRUE(*ModelTest::roundTrip(s, form) == s);
    }
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) {
                        PatchViewState p;
                        p.columnWidths = {{6, 175}};
                        p.write(out);
                    }),
                    hexBytes("0008 00000001 0006 000000AF"));
}

TEST(PanelStates, BrowserFactorsByVersion)
{
    BrowserModelPath path;
    path.append(0x0000000000050003ull);
    struct Case {
        quint16 version;
        double first;
        double second;
        bool frozen;
    };
    const Case cases[] = {
        {524, 1.0, 4.0, true},
        {600, 2.5, 2.5, true},
        {700, 2.5, 2.5, true},
        {759, 2.5, 3.0, true},
        {760, 2.5, 3.0, false},
    };
    for (const Form form : BothForms) {
        for (const Case& c : cases) {
            const Stored stored(form, c.version, [&](OutStream& out) {
                Model::writeSet(out, std::set<BrowserModelPath>{path});
                if (out.version() >= 525)
                    out << 2.5;
                if (out.version() > 752)
                    out << 3.0;
                if (out.version() >= 760)
                    out << false;
            });
            const auto s = stored.readFields<BrowserState>();
            EXPECT_EQ(s.expandedRows, std::set<BrowserModelPath>{path});
            EXPECT_EQ(s.firstRowScaleFactor, c.first) << c.version;
            EXPECT_EQ(s.secondRowScaleFactor, c.second) << c.version;
            EXPECT_EQ(s.audioRowsFrozen, c.frozen) << c.version;
        }
        BrowserState s;
        s.setRowScaleFactors(0.5, 8);
        s.audioRowsFrozen = false;
        s.expandedRows.insert(path);
        EXPECT_TRUE(*ModelTest::roundTrip(s, form) == s);
    }
}

TEST(PanelStates, ScheduleViewBitsAndVersions)
{
    ScheduleViewState s;
    s.setFirst(70, false);
    EXPECT_EQ(s.firstSet.size(), 0u);
    s.setFirst(70, true);
    EXPECT_EQ(s.firstSet.size(), 71u);
    EXPECT_EQ(s.firstSet.count(), 1u);
    EXPECT_TRUE(s.testFirst(70));
    EXPECT_FALSE(s.testFirst(200));
    s.setSecond(-1, true);
    EXPECT_EQ(s.secondSet.size(), 0u);
    s.setFirst(70, false);
    EXPECT_FALSE(s.testFirst(70));
    EXPECT_EQ(s.firstSet.size(), 71u);

    for (const Form form : ModelTest::BothForms) {
        const Stored old(form, 380, [](OutStream& out) {
            ScheduleViewState::Bits first(3);
            first.set(1);
            out << quint8(0) << 12.5 << first;
        });
        const auto read = old.readFields<ScheduleViewState>();
        EXPECT_EQ(read.flagByte, 0);
        EXPECT_EQ(read.legacyValue, 12.5);
        EXPECT_TRUE(read.testFirst(1));
        EXPECT_EQ(read.secondSet.size(), 0u);
        EXPECT_TRUE(read.dataBlock.isEmpty());
        std::unique_ptr<ScheduleViewState> copy(read.clone());
        EXPECT_EQ(copy->legacyValue, 12.5);

        ScheduleViewState full = read;
        full.setSecond(3, true);
        full.dataBlock = QByteArray("abc");
        full.date = QDate(2024, 5, 1);
        const auto back = ModelTest::roundTrip(full, form);
        EXPECT_TRUE(*back == full);
        EXPECT_EQ(back->legacyValue, 0.0);
        EXPECT_FALSE(back->date.isValid());
    }
    // Written again: flag, both sets and the data block, no legacy value.
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) { ScheduleViewState().write(out); }),
                    hexBytes("01 0018 00000000 0018 00000000 FFFFFFFF"));
}

TEST_P(ViewStates, ColourReportAndExportStates)
{
    ColourDataState colours;
    colours.swatchColours = {0xFF102030, 0x80000000};
    colours.paletteColours = {0xFFFFFFFF};
    EXPECT_TRUE(*ModelTest::roundTrip(colours, GetParam()) == colours);

    ReportWidgetState reports;
    reports.spreadsheetStates = {{{3, {1, 2}}, {9, {4, 5}}}, {}};
    EXPECT_TRUE(*ModelTest::roundTrip(reports, GetParam()) == reports);

    ExportWizardState exports;
    EXPECT_TRUE(exports.selection(4).empty());
    EXPECT_TRUE(exports.selections.empty());
    exports.setSelection(4, {QStringLiteral("b"), QStringLiteral("a")});
    exports.setSelection(4, {QStringLiteral("c")});
    exports.setSelection(2, {});
    EXPECT_EQ(exports.selection(4), std::set<QString>{QStringLiteral("c")});
    EXPECT_TRUE(*ModelTest::roundTrip(exports, GetParam()) == exports);
}

// ---- plan item mask and browser paths ---------------------------------------------------

TEST(BrowserModelPath, EntriesAndOrder)
{
    BrowserModelPath root;
    EXPECT_EQ(root.count(), 0u);
    EXPECT_EQ(root.at(0), 0u);
    EXPECT_EQ(root.last(), 0u);

    BrowserModelPath p;
    p.append(1);
    p.append(2);
    EXPECT_EQ(p.count(), 2u);
    EXPECT_EQ(p.at(1), 2u);
    EXPECT_EQ(p.at(2), 0u);
    EXPECT_EQ(p.last(), 2u);
    EXPECT_TRUE(p.contains(1));
    EXPECT_FALSE(p.contains(3));
    EXPECT_EQ(p.bytes(), hexBytes("0100000000000000 0200000000000000"));

    BrowserModelPath longer = p;
    longer.append(0);
    EXPECT_TRUE(p < longer);
    EXPECT_FALSE(longer < p);
    longer.removeLast(1);
    EXPECT_TRUE(longer == p);
    longer.removeLast(5);
    EXPECT_TRUE(longer == root);

    BrowserModelPath five, seven, top;
    five.append(5);
    seven.append(7);
    top.append(0x8000000000000000ull);
    EXPECT_TRUE(five < seven);
    BrowserModelPath one;
    one.append(1);
    EXPECT_TRUE(one < top); // compared unsigned
    EXPECT_EQ((std::set<BrowserModelPath>{longer, p, one, p}).size(), 3u);

    // A stored tail that is not a whole key is dropped.
    for (const Form form : BothForms) {
        const Stored stored(form, CurrentStreamVersion, [](OutStream& out) { out << hexBytes("0700000000000000 0102"); });
        const auto read = stored.readFields<BrowserModelPath>();
        EXPECT_EQ(read.count(), 1u);
        EXPECT_EQ(read.at(0), 7u);
        EXPECT_TRUE(ModelTest::recordRoundTrip(p, form) == p);
    }
}

class BrowserPathGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin tests");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
    }
    void TearDown() override
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }
    void addGroup(quint32 number, bool modelGroup)
    {
        Archive::EditTransaction t;
        auto* g = new Group();
        if (modelGroup)
            g->setFixtureModelKey(FixtureModelKey());
        Archive::ObjectPtr p(g);
        Archive::ObjectId id = number;
        Archive::addObject(Group::ArrayId, id, p);
        t.commit();
    }
    int m_db = -1;
};

TEST_F(BrowserPathGroups, FirstGroupEntrySkipsReservedAndModelGroups)
{
    addGroup(7, false);
    addGroup(8, true);
    const quint64 reserved = FixOrGroupKey::group(2).value;
    const quint64 manual = FixOrGroupKey::group(7).value;
    const quint64 model = FixOrGroupKey::group(8).value;
    const quint64 absent = FixOrGroupKey::group(9).value;

    BrowserModelPath a;
    a.append(reserved);
    a.append(manual);
    EXPECT_EQ(a.firstGroupEntry(), manual);
    BrowserModelPath b;
    b.append(model);
    EXPECT_EQ(b.firstGroupEntry(), std::nullopt);
    BrowserModelPath c;
    c.append(model);
    c.append(absent);
    EXPECT_EQ(c.firstGroupEntry(), absent);
    BrowserModelPath d;
    d.append(FixOrGroupKey::group(0xFFFC).value);
    EXPECT_EQ(d.firstGroupEntry(), std::nullopt);

    BrowserModelPath pixture;
    pixture.append(manual);
    pixture.append(0x0000000000040015ull);
    EXPECT_EQ(pixture.firstPixtureGroupEntry(), 0x0000000000040015ull);
    EXPECT_EQ(a.firstPixtureGroupEntry(), std::nullopt);
}

TEST(BrowserModelPathNoProject, GroupsOfNoDatabaseAreAbsent)
{
    BrowserModelPath a;
    a.append(FixOrGroupKey::group(7).value);
    EXPECT_EQ(a.firstGroupEntry(), FixOrGroupKey::group(7).value);
}

TEST_P(ViewStates, PlanItemMaskHoldsEachValueOnceInOrder)
{
    const Stored stored(GetParam(), CurrentStreamVersion, [](OutStream& out) {
        out.openTag(ClassCode::Set, true);
        out << quint32(3) << quint32(9) << quint32(2) << quint32(9);
        out.closeTag(ClassCode::Set);
    });
    PlanItemMaskState mask;
    mask.maskedItems = {100};
    stored.read([&](InStream& in) { mask.read(in); });
    EXPECT_EQ(mask.maskedItems, (std::set<quint32>{2, 9}));
    EXPECT_EQ(ModelTest::roundTrip(mask, GetParam())->maskedItems, mask.maskedItems);
}

// ---- legacy single container -------------------------------------------------------------

// The container's members as an early program wrote them at a version.
void writeOldContainer(OutStream& out, quint64 rowKey)
{
    const quint16 v = out.version();
    Model::writeVector(out, std::vector<quint32>{0xFF010203});
    Model::writeVector(out, std::vector<quint32>{});
    Model::writeCounted(out, ClassCode::List, std::vector<int>{0}, [&](OutStream& o, int) {
        Model::writePair(o, std::pair<FixOrGroupKey, bool>(FixOrGroupKey(rowKey), true));
    });
    Model::writeVector(out, std::vector<quint32>{4, 5});
    out << quint32(5);
    // Plan records carry their flag from version 32 on.
    out.openTag(ClassCode::Map, true);
    out << quint32(1) << quint32(5);
    out.openTag(PlanTransformData::ArchiveTypeId, true);
    out << quint32(120) << QPointF(1, 1);
    if (v >= 32)
        out << true;
    out.closeTag(PlanTransformData::ArchiveTypeId);
    out.closeTag(ClassCode::Map);
    Model::writeVector(out, std::vector<quint32>{7});
    out << quint32(7);
    Model::writeVector(out, std::vector<quint32>{});
    out << quint32(0xFFFFFFFF);
    Model::writeMap(out, std::map<quint32, PlanTransformData>{});
    if (v > 61) {
        Model::writeVector(out, std::vector<quint32>{11});
        out << quint32(11);
    }
    Model::writeVector(out, std::vector<quint32>{2});
    out << quint32(2);
    Model::writeMap(out, std::map<quint32, TimelineTransformData>{{2, {0, 4000}}});
    Model::writeVector(out, std::vector<quint32>{});
    out << quint32(0xFFFFFFFF);
    Model::writeVector(out, std::vector<qint32>{10, 20, 30, 40, 50});
    Model::writeVector(out, std::vector<quint32>{1});
    out << quint32(1);
    if (v >= 2)
        ReportWidgetState::writeStates(out, {{{1, {2, 3}}}});
    if (v > 17)
        ExportWizardState::writeSelections(out, {{2, {QStringLiteral("Lamp")}}});
}

TEST_P(ViewStates, LegacyContainerByVersion)
{
    const quint64 oldKey = 0x0000001234000007ull; // bytes 07 00 00 34 12 00 00 00
    struct Case {
        quint16 version;
        bool reports;
        bool exports;
        bool further;
        quint64 key;
    };
    const Case cases[] = {
        {1, false, false, false, 0x0000000000123407ull},
        {17, true, false, false, 0x0000000000123407ull},
        {36, true, true, false, 0x0000000000123407ull},
        {37, true, true, false, oldKey},
        {61, true, true, false, oldKey},
        {62, true, true, true, oldKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const Stored stored(GetParam(), c.version, [&](OutStream& out) { writeOldContainer(out, oldKey); });
        const auto s = stored.readFields<UserInterfaceState>();
        EXPECT_EQ(s.swatchColours, std::vector<quint32>{0xFF010203});
        ASSERT_EQ(s.rowFlags.size(), 1u);
        EXPECT_EQ(s.rowFlags.front().first.value, c.key);
        EXPECT_TRUE(s.rowFlags.front().second);
        EXPECT_EQ(s.layoutCurrentTab, 5u);
        EXPECT_EQ(s.layoutPlanViews.at(5).zoomLevel, 120u);
        EXPECT_EQ(s.daliTabs, std::vector<quint32>{7});
        EXPECT_EQ(s.pixelMatrixCurrentTab, 0xFFFFFFFFu);
        EXPECT_EQ(s.furtherTabs.empty(), !c.further);
        EXPECT_EQ(s.furtherCurrentTab, c.further ? 11u : 0xFFFFFFFFu);
        EXPECT_EQ(s.timelineViews.at(2), (TimelineTransformData{0, 4000}));
        EXPECT_EQ(s.triggerColumnWidths.size(), 5u);
        EXPECT_EQ(s.triggerCurrentTab, 1u);
        EXPECT_EQ(s.reportStates.empty(), !c.reports);
        EXPECT_EQ(s.exportSelections.empty(), !c.exports);

        // Written again in the newest layout, every member is there.
        const auto back = ModelTest::roundTrip(s, GetParam());
        EXPECT_TRUE(*back == s);
    }
    // Keys of other kinds never change.
    EXPECT_EQ(UserInterfaceState::convertOldRowKey(0x0000001234000001ull), 0x0000001234000001ull);
}

TEST(UserInterfaceState, MembersOfVersion61AreWrittenAsEmpty)
{
    const Stored stored(Form::Binary, 61, [](OutStream& out) { writeOldContainer(out, 1); });
    const auto s = stored.readFields<UserInterfaceState>();
    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { s.write(out); });
    // The further tabs sit after the pixel matrix plan views: an empty vector frame and -1.
    EXPECT_TRUE(bytes.contains(hexBytes("FFFFFFFF 0008 00000000 0006 00000000 FFFFFFFF 0006 00000001 00000002")));
}

// ---- web interface and MQTT ---------------------------------------------------------------

TEST(WebInterfaceProperties, OlderFormsByVersion)
{
    struct Case {
        quint16 version;
        int entries;
        bool flagStored;
        bool trailing;
        std::optional<bool> legacyFlag;
    };
    const Case cases[] = {
        {369, 0, true, false, std::nullopt},
        {300, 0, true, false, false},
        {368, 2, true, false, true},
        {17, 1, false, false, true},
        {16, 1, false, false, true},
        {21, 0, true, false, false},
        {20, 0, false, true, false},
        {7, 0, false, true, std::nullopt},
    };
    for (const Form form : BothForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.version);
            const Stored stored(form, c.version, [&](OutStream& out) {
                const quint16 v = out.version();
                if (v <= 368 && v >= 300) {
                    out.openTag(ClassCode::Map, true);
                    out << quint32(c.entries);
                    for (int i = 0; i < c.entries; ++i) {
                        out << QStringLiteral("k%1").arg(i);
                        out.openTag(456, true);
                        out << QByteArray("data") << quint8(1);
                        out.closeTag(456);
                    }
                    out.closeTag(ClassCode::Map);
                    out << quint8(0);
                } else if (v < 300 && v >= 8) {
                    out << quint8(c.entries);
                    for (int i = 0; i < c.entries; ++i) {
                        out << QStringLiteral("k");
                        if (v > 16)
                            out << QByteArray("data");
                        else
                            out << QStringLiteral("data");
                        out << quint8(2);
                    }
                }
                if (v > 368 || v >= 21)
                    out << true;
                out << QStringLiteral("return parse(...)");
                if (v <= 69)
                    out << QByteArray("old");
            });
            auto legacy = std::make_shared<LegacyStreamedData>();
            legacy->webInterface = !c.legacyFlag.value_or(false);
            const bool before = legacy->webInterface;
            const auto p = stored.readFields<WebInterfaceProperties>({QVariant(), QVariant(), legacyStreamedDataValue(legacy)});
            EXPECT_EQ(p.useLuaParser, c.version >= 21);
            EXPECT_EQ(p.customParser, QStringLiteral("return parse(...)"));
            EXPECT_EQ(legacy->webInterface, c.legacyFlag.value_or(before));
            // Without a collector (outside a project load) the old data is still skipped.
            EXPECT_EQ(stored.readFields<WebInterfaceProperties>().customParser, p.customParser);
            const QByteArray again = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { p.write(out); });
            EXPECT_EQ(again.size(), 1 + 4 + 2 * p.customParser.size());
        }
    }
}

TEST_P(ViewStates, MqttSettings)
{
    MqttIntegrationSettings s;
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { s.write(out); }),
                    hexBytes("00 FFFFFFFF 075B 00 FFFFFFFF FFFFFFFF FFFFFFFF"));
    EXPECT_TRUE(*ModelTest::roundTrip(s, GetParam()) == s);
    s.port = 65535;
    s.firstSwitch = true;
    s.fourthText = QStringLiteral("broker");
    EXPECT_TRUE(*ModelTest::roundTrip(s, GetParam()) == s);
}

} // namespace
