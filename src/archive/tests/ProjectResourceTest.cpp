#include "archive/project/BrevixProjectResourceManager.h"
#include "archive/project/IoResourceUsers.h"

#include "ArchiveTestSupport.h"
#include "ProjectModelStandIns.h"
#include "archive/ArrayTable.h"
#include "archive/ClassRegistry.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

using TestSupport::TempDir;
using namespace StandIn;
namespace PA = ProjectArrays;

const ClassRegistrar kBackgroundRegistrar{Reference::BackgroundCode, ProjectModel::BackgroundElementClassName,
                                          &ClassRegistrar::make<Reference>};

constexpr quint32 Media = 4;
constexpr quint32 Image = 256;
constexpr quint32 Mask = 16;

std::vector<Archive::ArrayDefinition> fullTable()
{
    std::vector<Archive::ArrayDefinition> table;
    for (const Archive::ArrayDefinition* d = Archive::projectArrayTable(); d->arrayId != -1; ++d)
        table.push_back(*d);
    table.push_back({-1, 0, QString(), 0});
    return table;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ProjectResources : public ArchiveTest::DatabaseFixture {
protected:
    void SetUp() override
    {
        db = makeDatabase(-1, fullTable());
        Archive::setCurrentDatabase(db);
        folder = dir.mkdir("work");
        dir.mkdir("work/resources");
        edit([&] {
            add(PA::Misc, new Properties, PA::ProjectPropertiesObject);
            ensureProjectResourceManager(db);
        });
    }

    void edit(const std::function<void()>& body)
    {
        Archive::EditTransaction t(db);
        body();
        t.commit();
    }
    Archive::ObjectId add(quint32 array, Archive::ObjectBase* object, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::ObjectPtr p(object);
        Archive::addObject(array, id, p, db);
        return id;
    }
    template <class T>
    const T* get(quint32 array, Archive::ObjectId id)
    {
        held = Archive::getObject(array, id, db);
        return dynamic_cast<const T*>(held.get());
    }
    // A resource whose stored copy holds `stored` and whose source file holds `source`.
    QUuid storedResource(const QString& name, const QByteArray& stored, const QByteArray& source)
    {
        const QUuid uuid = QUuid::createUuid();
        dir.write("work/resources/" + uuid.toString() + "." + QFileInfo(name).completeSuffix(), stored);
        dir.write("sources/" + name, source);
        return uuid;
    }
    QString source(const QString& name) { return dir.filePath("sources/" + name); }
    // Activates in one transaction, as the application does, and returns whether it reloaded.
    bool activate(bool reload = true)
    {
        bool changed = false;
        edit([&] {
            BrevixProjectResourceManager* manager = editProjectResourceManager(db);
            ASSERT_TRUE(manager);
            manager->activateProject(folder, db);
            if (reload)
                changed = manager->reloadChangedResources(db);
        });
        return changed;
    }
    const BrevixProjectResourceManager& manager()
    {
        managerHeld = projectResourceManager(db);
        return *managerHeld;
    }

    TempDir dir;
    QString folder;
    int db = -1;
    Archive::ConstObjectPtr<> held;
    Archive::ConstObjectPtr<BrevixProjectResourceManager> managerHeld;
};

TEST_F(ProjectResources, AProjectWithoutReferences)
{
    EXPECT_FALSE(activate());
    EXPECT_TRUE(manager().changedResources().empty());
    EXPECT_TRUE(manager().resourcesToReload().empty());
    EXPECT_EQ(manager().projectFolder(), folder);
}

TEST_F(ProjectResources, SharedChangedMediaIsReloadedOnce)
{
    const QUuid old = storedResource("clip.mov", "old frames", "new frames");
    edit([&] {
        add(PA::MediaClip, new Reference(old, source("clip.mov"), "Intro"));
        add(PA::MediaClip, new Reference(old, source("clip.mov"), "Outro"));
    });
    EXPECT_TRUE(activate());
    const auto& changed = manager().changedResources();
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].displayName, "Intro");
    EXPECT_EQ(changed[1].displayName, "Outro");
    EXPECT_EQ(changed[0].type, ResourceType::MediaClip);
    EXPECT_EQ(manager().resourcesToReload(), std::set<QUuid>{old});
    const QUuid fresh = get<Reference>(PA::MediaClip, 0)->uuid;
    EXPECT_NE(fresh, old);
    EXPECT_EQ(get<Reference>(PA::MediaClip, 1)->uuid, fresh);
    EXPECT_EQ(get<Reference>(PA::MediaClip, 1)->path, source("clip.mov"));
    EXPECT_FALSE(manager().isUsed(old, Media));
    EXPECT_TRUE(manager().isUsed(fresh, Media));
    EXPECT_EQ(manager().resourcePath(fresh), source("clip.mov"));
}

TEST_F(ProjectResources, ReloadedSourcesAreStoredOnlyWhenTheUserChoseThem)
{
    for (bool userChose : {false, true}) {
        SCOPED_TRACE(userChose);
        const QUuid old = storedResource("clip.mov", "old", "new");
        edit([&] { add(PA::MediaClip, new Reference(old, source("clip.mov"), "Clip"), 0); });
        edit([&] {
            BrevixProjectResourceManager* m = editProjectResourceManager(db);
            m->activateProject(folder, db);
            EXPECT_TRUE(m->reloadChangedResources(db, userChose));
            const QStringList notStored = m->storeResources(folder + "/resources", Media);
            EXPECT_EQ(notStored.isEmpty(), userChose);
        });
        const QUuid fresh = get<Reference>(PA::MediaClip, 0)->uuid;
        EXPECT_EQ(QFileInfo::exists(folder + "/resources/" + fresh.toString() + ".mov"), userChose);
        edit([&] {
            const Archive::ObjectPtr clip = Archive::editObject(PA::MediaClip, 0, db);
            Archive::removeObject(PA::MediaClip, clip, db);
            editProjectResourceManager(db)->clear();
        });
    }
}

TEST_F(ProjectResources, OneManagerPerDatabase)
{
    edit([&] { ensureProjectResourceManager(db); });
    EXPECT_EQ(Archive::objectCount(PA::UsageTracker, db), 1u);
    EXPECT_TRUE(projectResourceManager(db));
    // A copy of the object carries the records.
    const QUuid key = storedResource("a.png", "a", "a");
    activate(false);
    std::unique_ptr<Archive::ObjectBase> copy(manager().clone());
    EXPECT_TRUE(dynamic_cast<BrevixProjectResourceManager&>(*copy).storedUuids().count(key));
}

TEST_F(ProjectResources, DeclinedAndUnchangedResourcesStay)
{
    const QUuid same = storedResource("same.png", "pixels", "pixels");
    const QUuid declined = storedResource("declined.png", "v1", "v2");
    edit([&] {
        auto* properties = Archive::editObject(PA::Misc, 0, db).as<Properties>();
        properties->backgrounds = {add(PA::BackgroundElement, new Reference(same, source("same.png")))};
        auto* layout = new Layout;
        layout->backgrounds = {add(PA::BackgroundElement, new Reference(declined, source("declined.png"))), 999};
        add(PA::Layout, layout, 4);
    });
    setResourceDisplayNames({[](Archive::ObjectId id) { return QString("Plan %1").arg(id); }, {}, {}, {}});
    bool reloaded = true;
    edit([&] {
        BrevixProjectResourceManager* m = editProjectResourceManager(db);
        m->activateProject(folder, db);
        ASSERT_EQ(m->changedResources().size(), 1u);
        EXPECT_EQ(m->changedResources()[0].displayName, "Plan 4");
        m->excludeFromReload({declined});
        EXPECT_EQ(m->changedResources().size(), 1u);
        reloaded = m->reloadChangedResources(db);
    });
    setResourceDisplayNames({});
    EXPECT_FALSE(reloaded);
    EXPECT_TRUE(manager().isUsed(same, 2));
    EXPECT_TRUE(manager().isUsed(declined, 2));
}

TEST_F(ProjectResources, ThemesMasksAndFontsAreWalked)
{
    const QUuid splash = storedResource("splash.png", "s1", "s2");
    const QUuid icon = storedResource("icon.png", "i1", "i2");
    const QUuid unusedTheme = storedResource("unused.png", "u1", "u2");
    const QUuid target = storedResource("target.png", "t1", "t2");
    const QUuid notImage = storedResource("noimage.png", "n1", "n2");
    const QUuid font = storedResource("font.ttf", "f1", "f2");
    edit([&] {
        auto* theme = new Theme;
        theme->splash[1] = {splash, source("splash.png")};
        theme->maps[ThemeImages::Icons][12] = {icon, source("icon.png")};
        const auto themeId = add(PA::InterfaceTheme, theme);
        auto* idle = new Theme;
        idle->maps[ThemeImages::SkinImages][1] = {unusedTheme, source("unused.png")};
        add(PA::InterfaceTheme, idle);
        add(PA::InterfaceConfiguration, new Configuration(themeId));
        add(PA::InterfaceConfiguration, new Configuration(themeId));
        auto* composition = new Composition;
        composition->instances = {0x30, 0x31};
        composition->targets[3] = {OutputMask::ImageKind, source("target.png"), target};
        add(PA::Composition, composition);
        auto* adjustment = new Adjustment;
        adjustment->mask = {1, source("noimage.png"), notImage};
        add(PA::Adjustment, adjustment);
        add(PA::InterfaceFont, new Reference(font, source("font.ttf"), "7"));
    });
    setResourceDisplayNames({{}, {}, [](Archive::ObjectId) { return QString("Show"); },
                             [](int t) { return QString("Target %1").arg(t); }});
    EXPECT_TRUE(activate());
    setResourceDisplayNames({});
    QStringList names;
    for (const ChangedResource& c : manager().changedResources())
        names.append(c.displayName);
    EXPECT_EQ(names, QStringList({"Show - Target 3", "Show - Target 3", "Font 7", "Interface Image landscape splash",
                                  "Interface Image icon12", "Interface Image landscape splash",
                                  "Interface Image icon12"}));
    // The idle theme was never compared but its image counts as used; the non-image mask too.
    EXPECT_TRUE(manager().isUsed(unusedTheme, Image));
    EXPECT_TRUE(manager().isUsed(notImage, Mask));
    EXPECT_EQ(get<Adjustment>(PA::Adjustment, 0)->mask.uuid, notImage);
    const auto* composition = get<Composition>(PA::Composition, 0);
    EXPECT_NE(composition->targets.at(3).uuid, target);
    EXPECT_TRUE(manager().isUsed(composition->targets.at(3).uuid, Mask));
    EXPECT_FALSE(manager().isUsed(target, Mask));
    EXPECT_NE(get<Theme>(PA::InterfaceTheme, 0)->maps[ThemeImages::Icons].at(12).uuid, icon);
}

TEST_F(ProjectResources, FollowsTheWorkingFolderOnlyAfterActivation)
{
    edit([&] { editProjectResourceManager(db)->setProjectFolder(dir.filePath("elsewhere")); });
    EXPECT_TRUE(manager().projectFolder().isEmpty());
    const QUuid uuid = storedResource("a.png", "a", "a");
    activate();
    edit([&] { editProjectResourceManager(db)->setProjectFolder(dir.filePath("moved")); });
    EXPECT_EQ(manager().projectFolder(), dir.filePath("moved"));
    EXPECT_EQ(manager().resourcePath(uuid), dir.filePath("moved/resources/" + uuid.toString() + ".png"));
}

TEST_F(ProjectResources, ExportAndExtract)
{
    const QUuid clip = storedResource("clip.mov", "frames", "frames");
    const QUuid profile = storedResource("fixture.xml", "fixture", "fixture");
    const QUuid mask = storedResource("mask.png", "mask", "mask");
    const QUuid splash = storedResource("splash.png", "splash", "splash");
    edit([&] {
        add(PA::MediaClip, new Reference(clip, "/gone/clip.mov", "A"));
        add(PA::MediaClip, new Reference(clip, "/gone/clip.mov", "B"));
        add(PA::FixtureModel, new Reference(QUuid(), "/gone/none.xml"));
        add(PA::FixtureModel, new Reference(profile, "/gone/fixture.xml"));
        auto* adjustment = new Adjustment;
        adjustment->mask = {3, "/gone/mask.png", mask};
        add(PA::Adjustment, adjustment);
        auto* theme = new Theme;
        theme->splash[2] = {splash, "/gone/splash.png"};
        theme->maps[ThemeImages::ControlImages][5] = {splash, "/gone/splash.png"};
        add(PA::InterfaceTheme, theme);
    });
    activate(false);

    manager().exportResources(0, dir.filePath("none"));
    EXPECT_TRUE(QDir(dir.filePath("none")).isEmpty());
    manager().exportResources(Media | 128 | Mask, dir.filePath("export"));
    EXPECT_EQ(QDir(dir.filePath("export")).entryList(QDir::Files),
              QStringList({"clip(1).mov", "clip.mov", "fixture.xml", "mask.png"}));
    EXPECT_EQ(get<Reference>(PA::MediaClip, 0)->path, "/gone/clip.mov") << "export changes nothing";

    const QString out = dir.filePath("extract");
    edit([&] { editProjectResourceManager(db)->extractResources(int(Media | Mask | Image), out); });
    EXPECT_EQ(get<Reference>(PA::MediaClip, 0)->path, out + "/clip.mov");
    EXPECT_EQ(get<Reference>(PA::MediaClip, 1)->path, out + "/clip(1).mov");
    EXPECT_EQ(get<Reference>(PA::MediaClip, 1)->uuid, clip);
    EXPECT_EQ(get<Adjustment>(PA::Adjustment, 0)->mask.path, "/gone/mask.png") << "not an image mask";
    const auto* theme = get<Theme>(PA::InterfaceTheme, 0);
    EXPECT_EQ(theme->splash[2].path, out + "/splash.png");
    EXPECT_EQ(theme->maps[ThemeImages::ControlImages].at(5).path, out + "/splash(1).png");
    EXPECT_EQ(theme->digests.at(out + "/splash.png"), Theme::digest(out + "/splash.png"));
    EXPECT_EQ(readAll(out + "/clip(1).mov"), "frames");

    // The extracted references now match their stored copies.
    activate(false);
    EXPECT_TRUE(manager().changedResources().empty());
}

TEST_F(ProjectResources, LegacyResourcesMoveIntoTheStore)
{
    dir.write("work/layouts/a.png", "plan");
    dir.write("work/layouts/plan", "no suffix");
    dir.write("work/layouts/unkeyed.png", "stays");
    dir.write("work/media_clips/show.mov", "movie");
    LegacyResourceReferences refs;
    edit([&] {
        auto* keys = new ResourceKeys;
        keys->paths = {{1, "layouts/a.png"}, {2, "layouts/a.png"}, {3, "/abs/one.png"}, {4, "/abs/one.png"},
                       {5, "/abs/two.png"}, {6, "media_clips/show.mov"}, {7, "layouts/plan"}, {8, "layouts/missing.png"}};
        add(PA::Misc, keys, PA::ResourceKeysObject);
        for (Archive::ObjectId id : {1, 2, 3, 4, 5, 6})
            add(PA::Layout, new Layout, id);
        add(PA::MediaClip, new Reference, 0);
        add(PA::MediaClip, new Reference, 1);
    });
    refs.backgrounds[{PA::Layout, 1}] = {1, 3};
    refs.backgrounds[{PA::Layout, 2}] = {2, 1};
    refs.backgrounds[{PA::Layout, 3}] = {3, 0};
    refs.backgrounds[{PA::Layout, 4}] = {4, 0};
    refs.backgrounds[{PA::Layout, 5}] = {5, 0};
    refs.backgrounds[{PA::Layout, 6}] = {8, 0};
    refs.backgrounds[{PA::Misc, 0}] = {7, 2};
    refs.backgrounds[{PA::Composition, 0}] = {1, 0};
    refs.mediaClips[0] = 6;
    refs.mediaClips[1] = -1;

    edit([&] { convertLegacyResources(folder, db, 62, refs); });
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("work/layouts/a.png"))) << "version 62 is left alone";
    EXPECT_TRUE(Archive::getObject(PA::Misc, PA::ResourceKeysObject, db).hasObject());

    edit([&] { convertLegacyResources(folder, db, 61, refs); });
    EXPECT_FALSE(Archive::getObject(PA::Misc, PA::ResourceKeysObject, db).hasObject());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("work/layouts/unkeyed.png")));
    const auto background = [&](Archive::ObjectId layout) -> const Reference* {
        const auto* l = get<Layout>(PA::Layout, layout);
        if (!l || l->backgrounds.size() != 1)
            return nullptr;
        const Archive::ObjectId id = l->backgrounds[0];
        return get<Reference>(PA::BackgroundElement, id);
    };
    const Reference* b1 = background(1);
    ASSERT_TRUE(b1);
    const QUuid a = b1->uuid;
    EXPECT_EQ(b1->path, "a.png");
    EXPECT_EQ(b1->scaleMode, 3);
    EXPECT_EQ(b1->scale, 10.0);
    EXPECT_EQ(background(2)->uuid, a);
    EXPECT_EQ(readAll(dir.filePath("work/resources/" + a.toString() + ".png")), "plan");
    EXPECT_EQ(background(3)->uuid, background(4)->uuid);
    EXPECT_EQ(background(3)->path, "/abs/one.png");
    EXPECT_NE(background(5)->uuid, background(3)->uuid);
    EXPECT_FALSE(background(6)) << "a key naming no moved file is dropped";

    const auto* properties = get<Properties>(PA::Misc, 0);
    ASSERT_EQ(properties->backgrounds.size(), 1);
    const QUuid plan = get<Reference>(PA::BackgroundElement, properties->backgrounds[0])->uuid;
    EXPECT_EQ(readAll(dir.filePath("work/resources/" + plan.toString() + ".")), "no suffix");

    const Reference* clip = get<Reference>(PA::MediaClip, 0);
    EXPECT_EQ(clip->path, "show.mov");
    EXPECT_EQ(readAll(dir.filePath("work/resources/" + clip->uuid.toString() + ".mov")), "movie");
    EXPECT_TRUE(get<Reference>(PA::MediaClip, 1)->uuid.isNull());
    EXPECT_EQ(Archive::objectCount(PA::BackgroundElement, db), 6u);
}

class IoUsers : public ProjectResources {
protected:
    Archive::ObjectId io(quint32 array, quint32 type, std::map<QString, QVariant> parameters = {},
                         std::pair<quint8, quint8> device = {0, 0}, quint8 output = 255, quint16 slot = 0xFFFF)
    {
        auto* o = new IoObject;
        o->type = type;
        o->parameters = std::move(parameters);
        o->device = device;
        o->output = output;
        o->slot = slot;
        return add(array, o);
    }
};

TEST_F(IoUsers, DigitalOutputs)
{
    const QVariant out3 = QVariant::fromValue(DigitalOutputResource({5, 1}, 3));
    edit([&] {
        io(PA::Action, IoObjectTypes::OutputDigitalAction, {}, {5, 1}, 3);            // user
        io(PA::Action, IoObjectTypes::OutputDigitalAction, {}, {5, 1}, 3, 7);         // from a variable
        io(PA::Action, IoObjectTypes::OutputDigitalAction, {}, {5, 1}, 255);          // no output
        io(PA::Action, IoObjectTypes::IoModuleAction, {{"a", out3}, {"b", out3}});    // one user
        io(PA::Trigger, IoObjectTypes::SerialInputTrigger, {{"a", out3}});            // not an IO trigger
        io(PA::IoModule, 0, {{"x", out3}});
        io(PA::IoModuleInstance, 0, {{"x", out3}, {"n", 5}});
    });
    DigitalOutputResourceUsers users;
    users.rebuild();
    EXPECT_EQ(users.usersOf(DigitalOutputResource({5, 1}, 3)),
              (ObjectTagSet{{0, PA::Action, 0}, {0, PA::Action, 3}, {0, PA::IoModule, 0}, {0, PA::IoModuleInstance, 0}}));
    EXPECT_TRUE(users.usersOf(DigitalOutputResource({5, 1}, 255)).empty());
    EXPECT_TRUE(users.usersOf(DigitalOutputResource({5, 2}, 3)).empty());
    EXPECT_EQ(users.sharedResources().size(), 1u);
}

TEST_F(IoUsers, SerialPorts)
{
    edit([&] {
        io(PA::Trigger, IoObjectTypes::SerialInputTrigger, {}, {5, 2});
        io(PA::Action, IoObjectTypes::OutputSerialAction, {}, {5, 0});
        io(PA::Condition, IoObjectTypes::IoModuleCondition, {{"port", QVariant::fromValue(SerialResource({5, 1}))}});
        io(PA::Condition, 3, {{"port", QVariant::fromValue(SerialResource({5, 1}))}});
    });
    SerialResourceUsers users;
    users.rebuild();
    const Archive::ObjectTag trigger{0, PA::Trigger, 0}, action{0, PA::Action, 0}, condition{0, PA::Condition, 0};
    EXPECT_EQ(users.usersOf(SerialResource({5, 2})), (ObjectTagSet{trigger, action}));
    EXPECT_EQ(users.usersOf(SerialResource({5, 1})), (ObjectTagSet{condition, action}));
    EXPECT_EQ(users.usersOf(SerialResource({5, 0})), (ObjectTagSet{trigger, action, condition}));
    EXPECT_TRUE(users.usersOf(SerialResource({6, 0})).empty());
}

TEST_F(IoUsers, EmptyProject)
{
    DigitalOutputResourceUsers outputs;
    SerialResourceUsers serial;
    outputs.rebuild();
    serial.rebuild();
    EXPECT_TRUE(outputs.usersOf(DigitalOutputResource({1, 1}, 1)).empty());
    EXPECT_TRUE(serial.usersOf(SerialResource({1, 0})).empty());
}

} // namespace
