// The resource kind editors and the changed-resources dialog offscreen, and the choice taken while
// a project opens, over a real project database whose media clips have stored copies that differ
// from their source files in a temporary folder.

#include "widgets/ChangedResourcesDialog.h"
#include "widgets/ResourceMaskEditWidget.h"

#include "archive/project/BrevixProjectResourceManager.h"
#include "model/ObjectFolder.h"
#include "model/ProjectProperties.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "testsupport/TempDir.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

namespace {

quint32 bitsOf(ResourceTypeMask mask)
{
    return quint32(mask.toInt());
}

ResourceTypeMask maskOf(quint32 bits)
{
    return ResourceTypeMask::fromInt(int(bits));
}

TEST(ResourceMask, StoredMasksKeepToTheEditableKinds)
{
    ResourceMaskEditWidget editor;
    QSignalSpy changes(&editor, &ResourceMaskEditWidget::maskChanged);
    editor.setMask(maskOf(0x1 | 0x4 | 0x100));
    EXPECT_EQ(bitsOf(editor.mask()), 0x4u);
    EXPECT_EQ(editor.typeBox(ResourceType::MediaClip)->checkState(), Qt::Checked);
    EXPECT_EQ(editor.allResourcesBox()->checkState(), Qt::PartiallyChecked);
    editor.setMask(maskOf(0xFFFF));
    EXPECT_EQ(bitsOf(editor.mask()), 0xDEu);
    EXPECT_EQ(editor.allResourcesBox()->checkState(), Qt::Checked);
    EXPECT_FALSE(editor.allResourcesBox()->isTristate());
    EXPECT_EQ(changes.count(), 0);

    // Checking "All resources" when everything is already in the mask emits nothing.
    editor.allResourcesBox()->setCheckState(Qt::Checked);
    editor.allResourcesBox()->click(); // to unchecked: the mask empties
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(bitsOf(editor.mask()), 0u);
}

TEST(ResourceMask, AMixedSelectionResolvesOnTheFirstClick)
{
    ResourceMaskEditWidget editor;
    editor.show();
    editor.setMixedMask(maskOf(0x02), maskOf(0x0C));
    EXPECT_EQ(editor.typeBox(ResourceType::MediaClip)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(editor.typeBox(ResourceType::InterfaceFont)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(editor.allResourcesBox()->checkState(), Qt::PartiallyChecked);
    QSignalSpy changes(&editor, &ResourceMaskEditWidget::maskChanged);
    editor.typeBox(ResourceType::MediaClip)->click();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(bitsOf(changes.at(0).at(0).value<ResourceTypeMask>()), 0x06u);
    EXPECT_EQ(bitsOf(editor.mask()), 0x06u);
    EXPECT_EQ(bitsOf(editor.mixedMask()), 0u);
    EXPECT_EQ(editor.typeBox(ResourceType::InterfaceFont)->checkState(), Qt::Unchecked);
}

class ResourceProject : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        folder = dir.mkdir(QStringLiteral("work"));
        dir.mkdir(QStringLiteral("work/resources"));
        edit([&] {
            Archive::ObjectPtr properties(new ProjectProperties);
            Archive::ObjectId id = 0;
            Archive::addObject(0, id, properties);
            ensureProjectResourceManager(m_db);
        });
    }
    static void edit(const std::function<void()>& body)
    {
        Archive::EditTransaction t;
        body();
        t.commit();
    }
    // A clip whose stored copy differs from its source file; the source's full path.
    QUuid changedClip(const QString& name, const QString& file)
    {
        const QUuid uuid = QUuid::createUuid();
        dir.write(QStringLiteral("work/resources/") + uuid.toString() + QStringLiteral(".mov"), "stored");
        const QString source = dir.write(QStringLiteral("sources/") + file, "changed on disk");
        MediaClip clip;
        clip.setUserName(name);
        clip.setResourceUuid(uuid);
        clip.setPath(source);
        add(7, clip);
        return uuid;
    }
    QUuid uuidOfClip(Archive::ObjectId id)
    {
        const Archive::ConstObjectPtr<> clip = Archive::getObject(7, id);
        return dynamic_cast<const MediaClip&>(*clip).resourceUuid();
    }
    quint32 storedChoice()
    {
        const Archive::ConstObjectPtr<> properties = Archive::getObject(0, 0);
        return dynamic_cast<const ProjectProperties&>(*properties).getResourceUpdateChoice();
    }
    void setStoredChoice(quint32 choice)
    {
        edit([&] { Archive::editObject(0, 0).as<ProjectProperties>()->setResourceUpdateChoice(choice); });
    }
    // The open-time flow as the application runs it: one edit, then the reload.
    ChangedResourcesChoice open(const ChangedResourcesPrompts& prompts, bool* reloaded = nullptr)
    {
        ChangedResourcesChoice choice;
        edit([&] {
            BrevixProjectResourceManager* manager = editProjectResourceManager(m_db);
            manager->activateProject(folder, m_db);
            auto* properties = dynamic_cast<ProjectProperties*>(Archive::editObject(0, 0).get());
            choice = chooseChangedResources(*manager, properties, prompts);
            const bool any = manager->reloadChangedResources(m_db, choice.userChose);
            if (reloaded)
                *reloaded = any;
        });
        return choice;
    }

    TestSupport::TempDir dir;
    QString folder;
};

TEST_F(ResourceProject, NoResourcesMeansEveryKindDisabledAndAllChecked)
{
    ResourceMaskEditWidget editor;
    editor.setMask(maskOf(0x04 | 0x40));
    QSignalSpy changes(&editor, &ResourceMaskEditWidget::maskChanged);
    editor.enableTypesInUse();
    EXPECT_EQ(bitsOf(editor.availableMask()), 0u);
    EXPECT_EQ(editor.allResourcesBox()->checkState(), Qt::Checked);
    EXPECT_TRUE(editor.allResourcesBox()->isEnabled());
    for (ResourceType type : ResourceMaskEditWidget::EditableTypes) {
        EXPECT_FALSE(editor.typeBox(type)->isEnabled());
        EXPECT_EQ(editor.typeBox(type)->checkState(), Qt::Unchecked);
    }
    EXPECT_EQ(bitsOf(editor.mask()), 0u);
    EXPECT_EQ(changes.count(), 2); // media and DMX left the mask through their own boxes
}

TEST_F(ResourceProject, ChoiceZeroAsksAndReloadsOnlyTheCheckedFiles)
{
    const QUuid intro = changedClip(QStringLiteral("Intro"), QStringLiteral("intro.final.mov"));
    const QUuid outro = changedClip(QStringLiteral("Outro"), QStringLiteral("outro.mov"));
    QStringList shownPaths;
    ChangedResourcesPrompts prompts;
    prompts.confirmAlwaysUpdate = [] { ADD_FAILURE(); return false; };
    prompts.run = [&](ChangedResourcesDialog& dialog) {
        dialog.show();
        ResourceTreeWidget* tree = dialog.tree();
        EXPECT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* category = tree->topLevelItem(0);
        EXPECT_EQ(category->text(0), QStringLiteral("Media clips"));
        for (int i = 0; i < category->childCount(); ++i)
            shownPaths << category->child(i)->text(1) + u'|' + category->child(i)->text(2);
        category->child(1)->setCheckState(0, Qt::Unchecked);
        emit tree->anItemWasChecked();
        EXPECT_EQ(dialog.selectAllBox()->checkState(), Qt::PartiallyChecked);
        EXPECT_TRUE(dialog.okButton()->isEnabled());
        dialog.okButton()->click();
        return dialog.result() == QDialog::Accepted;
    };
    bool reloaded = false;
    const ChangedResourcesChoice choice = open(prompts, &reloaded);
    EXPECT_EQ(shownPaths, (QStringList{dir.filePath(QStringLiteral("sources/intro.final.mov")) + QStringLiteral("|final.mov"),
                                       dir.filePath(QStringLiteral("sources/outro.mov")) + QStringLiteral("|mov")}));
    EXPECT_TRUE(reloaded);
    EXPECT_FALSE(choice.choiceChanged);
    EXPECT_NE(uuidOfClip(0), intro);
    EXPECT_EQ(uuidOfClip(1), outro);
    EXPECT_EQ(storedChoice(), 0u);
}

TEST_F(ResourceProject, CancelAndNeverReloadNothing)
{
    const QUuid intro = changedClip(QStringLiteral("Intro"), QStringLiteral("intro.mov"));
    ChangedResourcesPrompts prompts;
    prompts.run = [](ChangedResourcesDialog&) { return false; };
    bool reloaded = true;
    EXPECT_FALSE(open(prompts, &reloaded).choiceChanged);
    EXPECT_FALSE(reloaded);
    EXPECT_EQ(uuidOfClip(0), intro);

    // Choosing "Never update" in the dialog disables the list, keeps OK and is stored.
    prompts.run = [](ChangedResourcesDialog& dialog) {
        dialog.show();
        dialog.selectAllBox()->click(); // everything unchecked: OK goes grey
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        dialog.choiceWidget()->button(2)->click();
        EXPECT_FALSE(dialog.tree()->isEnabled());
        EXPECT_TRUE(dialog.okButton()->isEnabled());
        dialog.okButton()->click();
        return dialog.result() == QDialog::Accepted;
    };
    const ChangedResourcesChoice choice = open(prompts, &reloaded);
    EXPECT_TRUE(choice.choiceChanged);
    EXPECT_FALSE(reloaded);
    EXPECT_EQ(storedChoice(), 2u);
    EXPECT_EQ(uuidOfClip(0), intro);

    // Stored "Never": no dialog at all.
    prompts.run = [](ChangedResourcesDialog&) { ADD_FAILURE(); return true; };
    EXPECT_FALSE(open(prompts, &reloaded).choiceChanged);
    EXPECT_FALSE(reloaded);
}

TEST_F(ResourceProject, ChoiceOneReloadsEverythingOnceConfirmed)
{
    const QUuid intro = changedClip(QStringLiteral("Intro"), QStringLiteral("intro.mov"));
    setStoredChoice(1);
    int asked = 0;
    bool confirm = false;
    ChangedResourcesPrompts prompts;
    prompts.confirmAlwaysUpdate = [&] { return ++asked, confirm; };
    prompts.run = [](ChangedResourcesDialog&) { ADD_FAILURE(); return true; };
    bool reloaded = true;
    open(prompts, &reloaded);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(reloaded);
    EXPECT_EQ(uuidOfClip(0), intro);

    confirm = true;
    const ChangedResourcesChoice choice = open(prompts, &reloaded);
    EXPECT_TRUE(choice.userChose);
    EXPECT_TRUE(reloaded);
    EXPECT_NE(uuidOfClip(0), intro);
}

TEST(ChangedResourcesDialog, SelectAllFollowsTheCategoriesAndUnparsedUuidsMatchNothing)
{
    ChangedResourcesDialog dialog;
    EXPECT_EQ(dialog.selectAllBox()->checkState(), Qt::Checked);
    ResourceTreeWidget* tree = dialog.tree();
    const QUuid a = QUuid::createUuid();
    tree->addResource(QStringLiteral("A"), QStringLiteral("/a.png"), QStringLiteral("png"), 2, a);
    tree->addResource(QStringLiteral("B"), QStringLiteral("/b.ttf"), QStringLiteral("ttf"), 8, QUuid::createUuid());
    tree->addResource(QStringLiteral("C"), QStringLiteral("/c"), QString(), 999, QUuid::createUuid());
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QString()); // a kind without a label
    tree->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
    dialog.update();
    EXPECT_EQ(dialog.selectAllBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(tree->uncheckedResources(), QList<QUuid>{a});
    tree->topLevelItem(1)->child(0)->setData(0, Qt::UserRole, QStringLiteral("not a uuid"));
    tree->checkAll(Qt::PartiallyChecked);
    tree->checkAll(Qt::Unchecked);
    dialog.update();
    EXPECT_EQ(dialog.selectAllBox()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_EQ(tree->uncheckedResources().size(), 3);
    EXPECT_TRUE(tree->uncheckedResources().at(1).isNull());
}

TEST(ResourceUpdateChoice, SetChoiceIsQuietAndOutOfRangeSelectsNothing)
{
    ResourceUpdateChoiceWidget widget;
    QSignalSpy chosen(&widget, &ResourceUpdateChoiceWidget::choiceSelected);
    widget.setChoice(1);
    EXPECT_TRUE(widget.button(1)->isChecked());
    widget.setChoice(7);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(widget.button(i)->isChecked());
    EXPECT_EQ(chosen.count(), 0);
    widget.button(2)->click();
    ASSERT_GE(chosen.count(), 1);
    EXPECT_EQ(chosen.last().at(0).toUInt(), 2u);
}

} // namespace
