// Interfaces exported to and imported from interface files through the application's undo
// stack: the import is one real archive edit that undo takes back and redo brings back; a bad
// file, or an export that cannot be written, changes nothing and tells the user why.

#include "appengine/InterfaceFileExchange.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "testsupport/Golden.h"
#include "testsupport/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using TestSupport::TempDir;

namespace {

constexpr quint32 None = 0xFFFFFFFFu;

struct ShownError {
    QString title, text, informative, detail;
};

class InterfaceFileExchange : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        Archive::EditTransaction t;
        ensureProjectResourceManager();
        t.commit();
        UndoController::instance().stack().clear();
        ArchiveCommand::setErrorPresenter([this](const QString& title, const QString& text, const QString& informative,
                                                 const QString& detail) {
            m_errors.push_back({title, text, informative, detail});
        });
    }
    void TearDown() override
    {
        UndoController::instance().stack().clear();
        ArchiveCommand::setErrorPresenter(nullptr);
        ModelTest::ProjectDatabase::TearDown();
    }

    // An interface of two pages with a button on the first that goes to the second, and a font.
    quint32 addInterface()
    {
        const QString fontPath = m_project.write(QStringLiteral("picked/Face.ttf"), "font bytes");
        Archive::EditTransaction t;
        const auto add = [](quint32 array, Archive::ObjectBase* object) {
            Archive::ObjectPtr p(object);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(array, id, p);
            return id;
        };
        auto* font = new InterfaceFont;
        font->setFamily(QStringLiteral("Face"));
        font->setResourceId(editProjectResourceManager()->addFile(fontPath));
        const quint32 fontId = add(InterfaceFontArrayId, font);
        auto* first = new InterfacePage;
        auto* second = new InterfacePage;
        const quint32 p1 = add(InterfacePageArrayId, first);
        const quint32 p2 = add(InterfacePageArrayId, second);
        auto* button = new InterfaceButton;
        button->setPageId(p1);
        button->setButtonFunction(Interface::ButtonFunction::GoToPage);
        button->setTargetPageId(p2);
        Archive::editObject(InterfacePageArrayId, p1).as<InterfacePage>()->addControl(add(InterfaceControlArrayId, button));
        auto* conf = new InterfaceConfiguration;
        conf->setUserName(QStringLiteral("Foyer"));
        conf->setUserNumber(4);
        conf->insertPage(p1, -1);
        conf->insertPage(p2, -1);
        conf->setDefaultPageId(p1);
        conf->setFontId(Interface::FontSlot::Normal, fontId);
        const quint32 id = add(InterfaceConfigurationArrayId, conf);
        t.commit();
        return id;
    }

    std::vector<quint32> counts()
    {
        std::vector<quint32> c;
        for (quint32 array : {22u, 24u, 25u, 26u, 27u, 39u})
            c.push_back(Archive::objectCount(array));
        return c;
    }

    std::vector<QString> files()
    {
        std::vector<QString> list;
        QDirIterator it(m_project.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            list.push_back(it.next());
        std::sort(list.begin(), list.end());
        return list;
    }

    TempDir m_project;
    TempDir m_files;
    std::vector<ShownError> m_errors;
};

} // namespace

TEST_F(InterfaceFileExchange, ImportIsOneEditThatUndoTakesBackAndRedoBringsBack)
{
    const quint32 original = addInterface();
    const QString path = m_files.filePath(QStringLiteral("foyer.dat"));
    ASSERT_TRUE(exportInterfaceFile(path, original));
    const std::vector<quint32> before = counts();

    const quint32 id = importInterfaceFile(path, m_project.path());
    ASSERT_NE(id, None);
    EXPECT_TRUE(m_errors.empty());
    QUndoStack& stack = UndoController::instance().stack();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Import Interface"));
    const std::vector<quint32> after = counts();
    EXPECT_EQ(after, (std::vector<quint32>{before[0] + 1, before[1] + 2, before[2], before[3] + 1, before[4], before[5] + 1}));
    const Archive::ConstObjectPtr<InterfaceConfiguration> conf(Archive::getObject(InterfaceConfigurationArrayId, id));
    ASSERT_TRUE(conf);
    EXPECT_EQ(conf->getUserName(), QStringLiteral("Foyer"));
    EXPECT_EQ(conf->getUserNumber(), 5u);
    const std::vector<quint32> pages = conf->getPageIds();
    ASSERT_EQ(pages.size(), 2u);

    stack.undo();
    EXPECT_EQ(counts(), before);
    EXPECT_FALSE(Archive::getObject(InterfaceConfigurationArrayId, id));

    stack.redo();
    EXPECT_EQ(counts(), after);
    const Archive::ConstObjectPtr<InterfaceConfiguration> again(Archive::getObject(InterfaceConfigurationArrayId, id));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getPageIds(), pages);
    const Archive::ConstObjectPtr<InterfacePage> page(Archive::getObject(InterfacePageArrayId, pages[0]));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->getControlIds().size(), 1u);
    const Archive::ConstObjectPtr<InterfaceButton> button(Archive::getObject(InterfaceControlArrayId, page->getControlIds()[0]));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getTargetPageId(), pages[1]);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(InterfaceFileExchange, AFailedImportChangesNothingAndSaysWhy)
{
    const quint32 original = addInterface();
    const QString path = m_files.filePath(QStringLiteral("foyer.dat"));
    ASSERT_TRUE(exportInterfaceFile(path, original));
    // The default page (the last number before the trailer's tail) names no page of the file.
    QByteArray bytes = TestSupport::readAll(path);
    const qsizetype trailer = bytes.size() - int(strlen("Configuration_end")) - 4 - 1 - 4 - 2 - 4;
    bytes.replace(trailer, 4, QByteArray("\x00\x00\x7F\xFF", 4));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    const std::vector<quint32> before = counts();
    const std::vector<QString> filesBefore = files();
    EXPECT_EQ(importInterfaceFile(path, m_project.path()), None);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(files(), filesBefore);
    EXPECT_EQ(UndoController::instance().stack().count(), 0);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].title, QStringLiteral("Edit error"));
    EXPECT_EQ(m_errors[0].text, QStringLiteral("An unknown error occurred when editing via:"));
    EXPECT_EQ(m_errors[0].informative, QStringLiteral("Import Interface"));
    EXPECT_EQ(m_errors[0].detail, QStringLiteral("Cannot find correct page id"));
}

TEST_F(InterfaceFileExchange, ExportErrorsAreShown)
{
    const quint32 id = addInterface();
    EXPECT_FALSE(exportInterfaceFile(m_files.filePath(QStringLiteral("missing/foyer.dat")), id));
    EXPECT_FALSE(exportInterfaceFile(m_files.filePath(QStringLiteral("x.dat")), 33));
    ASSERT_EQ(m_errors.size(), 2u);
    EXPECT_EQ(m_errors[0].title, QStringLiteral("Export error"));
    EXPECT_EQ(m_errors[0].detail, QStringLiteral("Unable to open file"));
    EXPECT_EQ(m_errors[1].detail, QStringLiteral("The interface no longer exists"));
    EXPECT_TRUE(QDir(m_files.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}
