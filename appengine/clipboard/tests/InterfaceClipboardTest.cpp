// Touch-interface controls and pages through the system clipboard: page links of pasted
// buttons, paste positions, the keep-keys mode of a page paste, and control records that name a
// class that is no control.

#include "appengine/clipboard/tests/ClipboardTestSupport.h"

#include "archive/BinaryStream.h"
#include "commands/InterfacePasteCommands.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "testsupport/Golden.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

using namespace ClipboardTest;

namespace {

class InterfaceClipboard : public Project {
protected:
    void SetUp() override
    {
        Project::SetUp();
        m_a = addConfiguration(0);
        m_b = addConfiguration(1);
        addPage(7, m_a);
        addPage(8, m_a);
        addPage(9, m_b);
        m_button = addButton(8, 7, QRect(100, 100, 40, 30));
        clipboard->context().selectedControlsRect = [] { return QRect(100, 100, 40, 30); };
        clipboard->context().push = [this](ArchiveCommand* command) {
            m_pushedText = command->text();
            if (auto* page = dynamic_cast<AddInterfacePageCommand*>(command))
                m_pageMode = page->mode();
            if (auto* controls = dynamic_cast<PasteInterfaceControlsCommand*>(command)) {
                const bool pushed = UndoController::instance().push(command);
                if (pushed)
                    m_created = controls->createdControls();
                return pushed;
            }
            return UndoController::instance().push(command);
        };
    }

    quint32 addConfiguration(quint32 id)
    {
        InterfaceConfiguration c;
        c.setResolution(800, 480);
        c.setOrientation(Interface::Orientation::Landscape);
        return add(InterfaceConfigurationArrayId, c, id);
    }
    void addPage(quint32 id, quint32 configuration)
    {
        InterfacePage page;
        page.setConfigurationId(configuration);
        add(InterfacePageArrayId, page, id);
        Archive::EditTransaction t;
        Archive::editObject(InterfaceConfigurationArrayId, configuration).as<InterfaceConfiguration>()->insertPage(id, -1);
        t.commit();
    }
    quint32 addButton(quint32 page, quint32 target, const QRect& geometry)
    {
        InterfaceButton b;
        b.setPageId(page);
        b.setGeometry(geometry);
        b.setControlKey(QStringLiteral("key-1"));
        b.setButtonFunction(Interface::ButtonFunction::GoToPage);
        b.setTargetPageId(target);
        b.setIrSlot(InterfaceControl::ButtonPress, 3);
        const quint32 id = add(InterfaceControlArrayId, b);
        Archive::EditTransaction t;
        Archive::editObject(InterfacePageArrayId, page).as<InterfacePage>()->addControl(id);
        t.commit();
        return id;
    }
    Archive::ConstObjectPtr<InterfaceButton> pasted()
    {
        return m_created.empty() ? Archive::ConstObjectPtr<InterfaceButton>()
                                 : get<InterfaceButton>(InterfaceControlArrayId, m_created.front());
    }
    void copyButton() { clipboard->copyInterfaceControls(8, bits({m_button}, 163840), false); }

    quint32 m_a = 0;
    quint32 m_b = 1;
    quint32 m_button = 0;
    QString m_pushedText;
    int m_pageMode = 0;
    std::vector<quint32> m_created;
};

TEST_F(InterfaceClipboard, AGoToPageLinkStaysWithinItsInterface)
{
    copyButton();
    clipboard->pasteInterfaceControls(8);
    ASSERT_TRUE(pasted());
    EXPECT_EQ(m_pushedText, QStringLiteral("Paste Control"));
    EXPECT_EQ(pasted()->getTargetPageId(), 7u);
    EXPECT_EQ(pasted()->getIrSlot(InterfaceControl::ButtonPress), InterfaceControl::NoIrSlot);
    EXPECT_NE(pasted()->getControlKey(), QStringLiteral("key-1")); // "Copy" gives new keys

    clipboard->pasteInterfaceControls(9); // interface B
    ASSERT_TRUE(pasted());
    EXPECT_EQ(pasted()->getTargetPageId(), 0xFFFFFFFFu);
}

TEST_F(InterfaceClipboard, ADeletedTargetPageOrANewActivationDropsTheLink)
{
    copyButton();
    {
        Archive::EditTransaction t;
        Archive::removeObject(InterfacePageArrayId, Archive::getObjectInContext(InterfacePageArrayId, 7));
        t.commit();
    }
    auto changes = std::make_shared<Archive::ArrayChangeSet>();
    Archive::ArrayObjectChange removal;
    removal.objectId = 7;
    changes->insert(removal);
    clipboard->onInterfacePagesChanged(Archive::ArrayChangeSignal(m_db, InterfacePageArrayId, changes));
    EXPECT_TRUE(clipboard->removedPages().test(7));
    clipboard->pasteInterfaceControls(8);
    ASSERT_TRUE(pasted());
    EXPECT_EQ(pasted()->getTargetPageId(), 0xFFFFFFFFu);

    addPage(7, m_a);
    copyButton();
    clipboard->deactivate();
    clipboard->activate();
    clipboard->pasteInterfaceControls(8);
    ASSERT_TRUE(pasted());
    EXPECT_EQ(pasted()->getTargetPageId(), 0xFFFFFFFFu); // foreign
}

TEST_F(InterfaceClipboard, KeyboardAndContextPastesOfControls)
{
    copyButton();
    clipboard->pasteInterfaceControls(8);
    EXPECT_EQ(pasted()->getGeometry().topLeft(), QPoint(150, 150));
    clipboard->pasteInterfaceControls(8);
    EXPECT_EQ(pasted()->getGeometry().topLeft(), QPoint(200, 200));
    clipboard->setContextPosition(QPointF(300, 60));
    clipboard->pasteInterfaceControls(8);
    EXPECT_EQ(pasted()->getGeometry().topLeft(), QPoint(300, 60));
    // Past the right edge (800 wide): the block moves left.
    clipboard->setContextPosition(QPointF(790, 10));
    clipboard->pasteInterfaceControls(8);
    EXPECT_EQ(clipboard->pasteOffset().x(), 800 - 139);
    clipboard->clearContextPosition();

    // A page that no longer exists: nothing pushed, still the last target.
    m_created.clear();
    clipboard->pasteInterfaceControls(55);
    EXPECT_TRUE(m_created.empty());
    EXPECT_EQ(clipboard->lastPageTarget(), 55);
}

TEST_F(InterfaceClipboard, PagePasteModeFollowsTheKeepKeysCopy)
{
    clipboard->copyInterfacePage(8, true);
    clipboard->pasteInterfacePage(qint32(m_a));
    EXPECT_EQ(m_pushedText, QStringLiteral("Paste Page"));
    EXPECT_EQ(m_pageMode, 4);
    const auto pages = get<InterfaceConfiguration>(InterfaceConfigurationArrayId, m_a)->getPageIds();
    ASSERT_EQ(pages.size(), 3u);
    const auto page = get<InterfacePage>(InterfacePageArrayId, pages.back());
    ASSERT_EQ(page->getControlIds().size(), 1u);
    const auto button = get<InterfaceButton>(InterfaceControlArrayId, page->getControlIds().front());
    EXPECT_EQ(button->getControlKey(), QStringLiteral("key-1"));
    EXPECT_EQ(button->getTargetPageId(), 7u);

    clipboard->copyInterfacePage(8, false);
    clipboard->pasteInterfacePage(qint32(m_b));
    EXPECT_EQ(m_pageMode, 1);
    const auto inB = get<InterfaceConfiguration>(InterfaceConfigurationArrayId, m_b)->getPageIds();
    ASSERT_EQ(inB.size(), 2u);
    const auto copied = get<InterfacePage>(InterfacePageArrayId, inB.back());
    const auto linked = get<InterfaceButton>(InterfaceControlArrayId, copied->getControlIds().front());
    EXPECT_EQ(linked->getTargetPageId(), 0xFFFFFFFFu); // page 7 is in another interface
}

TEST_F(InterfaceClipboard, AControlRecordCreatesOnlyControls)
{
    copyButton();
    QByteArray bytes = clipboardBytes(ClipboardMime::InterfaceControls);
    // version 2, uuid 16, page 4, count 2, tag 2, type 1: the control's own tag follows.
    const int controlTag = 2 + 16 + 4 + 2 + 2 + 1;
    ASSERT_EQ(bytes.mid(controlTag, 2), TestSupport::hexBytes("00 8A")); // InterfaceButton (138)
    for (const char* other : {"00 83", "80 01", "00 FF"}) { // a layout, a clipboard record, unknown
        QByteArray damaged = bytes;
        damaged.replace(controlTag, 2, TestSupport::hexBytes(other));
        setClipboardBytes(ClipboardMime::InterfaceControls, damaged);
        m_created.clear();
        clipboard->pasteInterfaceControls(8);
        EXPECT_TRUE(m_created.empty()) << other;
    }
    EXPECT_EQ(UndoController::instance().stack().count(), 0);
}

} // namespace
