// The IO module models on a real project database and a real IO module library over ".iom"
// files: the panel's tree (project modules with their instances, unused library modules by
// category, modules needing a newer controller API under "Unsupported"), its change handlers
// and lookups, the instance filter, and the package problem list.

#include "models/GenericObjectModel.h"
#include "models/IoModuleModels.h"
#include "models/tests/ModelsTestSupport.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModuleLibrary.h"
#include "io_modules/IoModulePackage.h"
#include "io_modules/tests/IoModuleTestPackages.h"
#include "model/ProjectProperties.h"
#include "nimbet_core/ProgressHandler.h"
#include "testsupport/TempDir.h"

#include <QtGui/QColor>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace ModelsTest;
using namespace IoModuleTest;

namespace {

const QUuid Lamp = QUuid::fromString(QStringLiteral("{10000000-0000-4000-8000-000000000001}"));
const QUuid Fader = QUuid::fromString(QStringLiteral("{20000000-0000-4000-8000-000000000002}"));
const QUuid Future = QUuid::fromString(QStringLiteral("{30000000-0000-4000-8000-000000000003}"));
const QUuid Next = QUuid::fromString(QStringLiteral("{40000000-0000-4000-8000-000000000004}"));
const QUuid Dimmer = QUuid::fromString(QStringLiteral("{50000000-0000-4000-8000-000000000005}"));

class IoModules : public Project {
protected:
    void SetUp() override
    {
        Project::SetUp();
        ProjectProperties properties;
        properties.setUserApiVersion(4);
        put(0, properties, 0);
        follow(IoModule::ArrayId, [this](const Archive::ArrayChangeSignal& s) { tree.onIoModuleArrayChanged(s); });
        follow(IoMInstance::ArrayId, [this](const Archive::ArrayChangeSignal& s) { tree.onIoMInstanceArrayChanged(s); });
        follow(0, [this](const Archive::ArrayChangeSignal& s) { tree.onProjectPropertiesChanged(s); });
    }
    void TearDown() override
    {
        GenericObjectModel<IoMInstance>::get()->deactivateProject();
        Project::TearDown();
    }

    static PackageSpec spec(const QUuid& uuid, const char* name, const char* category, int api)
    {
        PackageSpec s;
        s.uuid = uuid;
        s.name = QLatin1String(name);
        s.category = QLatin1String(category);
        s.controllerApiVersion = api;
        return s;
    }
    void activateLibrary()
    {
        ProgressHandler progress(nullptr, nullptr, nullptr);
        library.activateProject(working, progress);
    }
    quint32 projectModule(const QUuid& uuid, const char* name)
    {
        IoModule module;
        module.package().uuid = uuid;
        module.package().name = QLatin1String(name);
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new IoModule(module));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(IoModule::ArrayId, id, p);
        UsageTracker::addIoModule(qint32(id), uuid);
        t.commit();
        return id;
    }
    quint32 instance(quint32 module, qint32 number, const char* name = "")
    {
        IoMInstance i;
        i.setModuleNumber(module);
        i.userObjectId().setUserNumber(number);
        i.userObjectId().setUserName(QLatin1String(name));
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new IoMInstance(i));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(IoMInstance::ArrayId, id, p);
        UsageTracker::addUse(IoModule::ArrayId, module, IoMInstance::ArrayId, id);
        t.commit();
        return id;
    }
    void setApiVersion(quint16 version)
    {
        change<ProjectProperties>(0, 0, [&](ProjectProperties& p) { p.setUserApiVersion(version); });
    }
    QStringList childTexts(const QStandardItem* item) const
    {
        QStringList out;
        for (int r = 0; r < item->rowCount(); ++r)
            out << item->child(r)->text();
        return out;
    }
    const QStandardItem* category(const QString& text) const
    {
        for (int r = 0; r < tree.unusedModulesItem()->rowCount(); ++r)
            if (tree.unusedModulesItem()->child(r)->text() == text)
                return tree.unusedModulesItem()->child(r);
        return nullptr;
    }

    TestSupport::TempDir dir;
    QString working = dir.mkdir(QStringLiteral("working"));
    QString user = dir.mkdir(QStringLiteral("user"));
    QString system = dir.mkdir(QStringLiteral("system"));
    IoModuleLibrary library{system, user, dir.filePath(QStringLiteral("downloads"))};
    IoModuleManagementModel tree{&library};
    QAbstractItemModelTester tester{&tree, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(IoModules, TreeSetsApartModulesNeedingANewerControllerApi)
{
    ASSERT_TRUE(writeIom(system + QStringLiteral("/lamp.iom"), spec(Lamp, "Lamp", "Lighting", 4)));
    ASSERT_TRUE(writeIom(system + QStringLiteral("/fader.iom"), spec(Fader, "Fader", "", 3)));
    ASSERT_TRUE(writeIom(user + QStringLiteral("/future.iom"), spec(Future, "Future", "Lighting", 12)));
    ASSERT_TRUE(writeIom(user + QStringLiteral("/next.iom"), spec(Next, "Next", "Lighting", 5)));
    const quint32 dimmer = projectModule(Dimmer, "Dimmer");
    const quint32 second = instance(dimmer, 2, "Hall");
    const quint32 first = instance(dimmer, 1);

    EXPECT_EQ(childTexts(tree.invisibleRootItem()), (QStringList{"Project Modules", "Unused Modules"}));
    activateLibrary(); // libraryChanged refills the unused modules
    tree.rebuild();

    EXPECT_EQ(childTexts(tree.projectModulesItem()), QStringList{"Dimmer"});
    const QStandardItem* dimmerItem = tree.projectModulesItem()->child(0);
    EXPECT_EQ(dimmerItem->data(IoModuleManagementModel::SourceRole).toInt(), 4);
    EXPECT_EQ(dimmerItem->data(IoModuleManagementModel::ObjectIdRole).toUInt(), dimmer);
    EXPECT_FALSE(dimmerItem->icon().isNull()) << "the shared module icon";
    // Instances in ascending id, each under its display text.
    EXPECT_EQ(childTexts(dimmerItem), (QStringList{"Hall", "Dimmer 1"}));
    EXPECT_TRUE(dimmerItem->child(0)->isEditable());
    EXPECT_EQ(tree.indexOfInstance(int(first)).data().toString(), QStringLiteral("Dimmer 1"));

    // Version 4: "Next" (5) and "Future" (12) are unsupported, disabled, with the version named.
    const QStandardItem* lighting = category(QStringLiteral("Lighting"));
    const QStandardItem* other = category(QStringLiteral("Other"));
    const QStandardItem* unsupported = category(QStringLiteral("Unsupported"));
    ASSERT_TRUE(lighting && other && unsupported);
    EXPECT_EQ(childTexts(lighting), QStringList{"Lamp"});
    EXPECT_EQ(childTexts(other), QStringList{"Fader"});
    EXPECT_EQ(other->data(IoModuleManagementModel::CategoryOrderRole).toInt(), 1);
    EXPECT_EQ(unsupported->data(IoModuleManagementModel::CategoryOrderRole).toInt(), 2);
    EXPECT_EQ(childTexts(unsupported), (QStringList{"Future", "Next"})); // the library's UUID order
    EXPECT_FALSE(unsupported->isEnabled());
    const QModelIndex future = tree.indexOfModule(Future);
    ASSERT_TRUE(future.isValid());
    EXPECT_FALSE(tree.flags(future) & Qt::ItemIsEnabled);
    EXPECT_EQ(future.data(Qt::ToolTipRole).toString(),
              QStringLiteral("Module requires Controller API 12.0 (latest) or newer"));
    EXPECT_EQ(tree.indexOfModule(Next).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Module requires Controller API 5.0 or newer"));
    EXPECT_EQ(tree.indexOfModule(Lamp).data(IoModuleManagementModel::SourceRole).toInt(), 3);
    EXPECT_EQ(tree.indexOfModule(Future).data(IoModuleManagementModel::SourceRole).toInt(), 1);

    // Another property of the project leaves the tree alone; a new API version rebuilds it.
    QSignalSpy removals(&tree, &QAbstractItemModel::rowsRemoved);
    change<ProjectProperties>(0, 0, [](ProjectProperties& p) { p.setUserName(QStringLiteral("Foyer")); });
    EXPECT_EQ(removals.count(), 0);
    setApiVersion(5);
    EXPECT_EQ(childTexts(category(QStringLiteral("Lighting"))), (QStringList{"Lamp", "Next"}));
    EXPECT_EQ(childTexts(category(QStringLiteral("Unsupported"))), QStringList{"Future"});
    EXPECT_TRUE(tree.indexOfModule(Next).flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(childTexts(tree.projectModulesItem()->child(0)), (QStringList{"Hall", "Dimmer 1"}));
    setApiVersion(12);
    EXPECT_EQ(category(QStringLiteral("Unsupported")), nullptr) << "an empty category goes";
    (void)second;
}

TEST_F(IoModules, ChangesOfModulesAndInstancesAndTheSelection)
{
    ASSERT_TRUE(writeIom(system + QStringLiteral("/lamp.iom"), spec(Lamp, "Lamp", "", 4)));
    ASSERT_TRUE(writeIom(system + QStringLiteral("/fader.iom"), spec(Fader, "Fader", "Desks", 4)));
    const quint32 dimmer = projectModule(Dimmer, "Dimmer");
    activateLibrary();
    tree.rebuild();
    EXPECT_EQ(childTexts(category(QStringLiteral("Other"))), QStringList{"Lamp"});

    // Making a project module of a library module moves its row.
    const quint32 lamp = projectModule(Lamp, "Lamp");
    EXPECT_EQ(childTexts(tree.projectModulesItem()), (QStringList{"Dimmer", "Lamp"}));
    EXPECT_EQ(tree.indexOfModule(Lamp).parent(), tree.projectModulesItem()->index());
    EXPECT_EQ(tree.indexOfProjectModule(int(lamp)).row(), 1);
    EXPECT_FALSE(tree.indexOfProjectModule(-1).isValid());

    const quint32 a = instance(dimmer, 1);
    const quint32 b = instance(lamp, 1, "Porch");
    const quint32 c = instance(dimmer, 2);
    EXPECT_EQ(childTexts(tree.projectModulesItem()->child(0)), (QStringList{"Dimmer 1", "Dimmer 2"}));
    EXPECT_EQ(childTexts(tree.projectModulesItem()->child(1)), QStringList{"Porch"});

    // Renaming to the empty name shows the generated text; a renumbered unnamed one follows.
    change<IoMInstance>(IoMInstance::ArrayId, b, [](IoMInstance& i) { i.userObjectId().setUserName(QString()); });
    EXPECT_EQ(tree.indexOfInstance(int(b)).data().toString(), QStringLiteral("Lamp 1"));
    change<IoMInstance>(IoMInstance::ArrayId, a, [](IoMInstance& i) { i.userObjectId().setUserNumber(7); });
    EXPECT_EQ(tree.indexOfInstance(int(a)).data().toString(), QStringLiteral("Dimmer 7"));

    // The selection: the first index's module and its leading instances only.
    const IoModuleSelection mixed = tree.selectionFromIndexes(
        {tree.indexOfInstance(int(c)), tree.indexOfInstance(int(a)), tree.indexOfInstance(int(b)),
         tree.indexOfInstance(int(a))});
    EXPECT_EQ(mixed.module, Dimmer);
    EXPECT_EQ(mixed.instances, (std::vector<int>{int(c), int(a)}));
    EXPECT_EQ(tree.selectionFromIndexes({tree.indexOfModule(Fader), tree.indexOfInstance(int(a))}).module, Fader);
    EXPECT_TRUE(tree.selectionFromIndexes({tree.projectModulesItem()->index()}).module.isNull());
    EXPECT_TRUE(tree.selectionFromIndexes({}).instances.empty());
    EXPECT_EQ(IoModuleManagementModel::itemKind(QModelIndex()), 0);

    // Deleting an instance, then a module with its instances.
    erase(IoMInstance::ArrayId, {c});
    EXPECT_FALSE(tree.indexOfInstance(int(c)).isValid());
    erase(IoModule::ArrayId, {dimmer});
    EXPECT_EQ(childTexts(tree.projectModulesItem()), QStringList{"Lamp"});
    EXPECT_FALSE(tree.indexOfInstance(int(a)).isValid());
}

TEST_F(IoModules, InstanceFilterByModuleWithTheAnyRow)
{
    const quint32 dimmer = projectModule(Dimmer, "Dimmer");
    const quint32 lamp = projectModule(Lamp, "Lamp");
    const quint32 empty = projectModule(Fader, "Fader");
    instance(dimmer, 2);
    instance(lamp, 1);
    instance(dimmer, 1);
    GenericObjectModel<IoMInstance>::get()->activateProject();

    IoMInstanceSortFilterModel proxy;
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setDynamicSortFilter(true);
    proxy.sort(0);
    EXPECT_EQ(texts(proxy), (QStringList{"Dimmer 1", "Dimmer 2", "Lamp 1"}));
    proxy.setSpecialRowFlag(IoMInstanceSortFilterModel::ShowAny, true);
    EXPECT_EQ(texts(proxy), (QStringList{"Any", "Dimmer 1", "Dimmer 2", "Lamp 1"}));
    proxy.moduleFilter = int(dimmer);
    proxy.invalidate();
    EXPECT_EQ(texts(proxy), (QStringList{"Any", "Dimmer 1", "Dimmer 2"}));
    proxy.moduleFilter = int(empty);
    proxy.invalidate();
    EXPECT_EQ(texts(proxy), QStringList{"Any"});
    proxy.setSpecialRowFlag(IoMInstanceSortFilterModel::ShowAny, false);
    EXPECT_EQ(proxy.rowCount(), 0);
}

TEST(IoMParsingErrors, ChecksReplaceTheirRowsAndCategoriesGiveTheColours)
{
    IoMParsingErrorModel errors;
    QAbstractItemModelTester tester(&errors, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&errors, &QAbstractItemModel::rowsInserted);

    TestSupport::TempDir dir;
    PackageSpec broken;
    broken.extraFiles[QStringLiteral("config.json")] = "{ not json";
    writePackage(dir.mkdir(QStringLiteral("broken")), broken);
    IoModulePackage package(dir.filePath(QStringLiteral("broken")));
    package.load();
    ASSERT_FALSE(package.isValid());
    errors.addPackageCheckErrors(package);
    const int first = errors.rowCount();
    EXPECT_EQ(first, int(package.packageErrors().size() + package.configurationErrors().size() + package.fileErrors().size()));
    ASSERT_GT(first, 0);
    EXPECT_GE(inserted.count(), 1);
    EXPECT_EQ(errors.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    ASSERT_FALSE(package.configurationErrors().empty());
    const int config = int(package.packageErrors().size());
    EXPECT_EQ(errors.index(config, 0).data().toString(), package.configurationErrors().front());
    EXPECT_EQ(errors.index(config, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0x33, 0x3E, 0xAF));

    // A second check with one general problem: exactly one black "Misc" row, nothing stale.
    errors.clear();
    errors.addMiscError(QStringLiteral("The package could not be unpacked."));
    ASSERT_EQ(errors.rowCount(), 1);
    EXPECT_EQ(errors.index(0, 0).data().toString(), QStringLiteral("The package could not be unpacked."));
    EXPECT_EQ(errors.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
    EXPECT_FALSE(errors.index(0, 0).data(Qt::ToolTipRole).isValid());
}
