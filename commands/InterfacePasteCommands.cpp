#include "commands/InterfacePasteCommands.h"

#include "archive/ArchiveAccess.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"

#include <QtCore/QUuid>

#include <algorithm>

namespace {

bool exists(quint32 arrayId, qint32 id)
{
    return id >= 0 && Archive::findArray(arrayId) && Archive::getObject(arrayId, quint32(id));
}

} // namespace

std::vector<quint32> addPastedControls(quint32 pageId, const std::vector<MIMEInterfaceControl>& records,
                                       const QPoint& offset, bool keepKeys)
{
    std::vector<quint32> created;
    InterfacePage* page = Archive::editObject(InterfacePageArrayId, pageId).as<InterfacePage>();
    for (const MIMEInterfaceControl& r : records) {
        if (!r.control)
            continue;
        InterfaceControl* copy = r.control->clone();
        Archive::ObjectPtr object(copy);
        copy->setPageId(pageId);
        copy->setGeometry(copy->getGeometry().translated(offset));
        if (!keepKeys && !copy->getControlKey().isEmpty())
            copy->setControlKey(QUuid::createUuid().toString(QUuid::WithoutBraces));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(InterfaceControlArrayId, id, object);
        page->addControl(id);
        created.push_back(id);
    }
    return created;
}

// ---- PasteInterfaceControlsCommand

PasteInterfaceControlsCommand::PasteInterfaceControlsCommand(qint32 pageId, std::vector<MIMEInterfaceControl> records,
                                                             const QPoint& offset, QUndoCommand* parent)
    : SnapshotArchiveCommand(records.size() == 1 ? QStringLiteral("Paste Control") : QStringLiteral("Paste Controls"), parent)
    , m_pageId(pageId)
    , m_records(std::move(records))
    , m_offset(offset)
{
}

bool PasteInterfaceControlsCommand::prepare()
{
    if (!exists(InterfacePageArrayId, m_pageId))
        return false;
    for (const MIMEInterfaceControl& r : m_records)
        if (r.control)
            return true;
    return false;
}

void PasteInterfaceControlsCommand::edit()
{
    bool keep = false;
    for (const MIMEInterfaceControl& r : m_records)
        keep = keep || r.keepKeys;
    m_created = addPastedControls(quint32(m_pageId), m_records, m_offset, keep);
}

// ---- AddInterfacePageCommand

AddInterfacePageCommand::AddInterfacePageCommand(qint32 configurationId, MIMEInterfacePage record, int mode,
                                                 QUndoCommand* parent)
    : SnapshotArchiveCommand(QStringLiteral("Paste Page"), parent)
    , m_configurationId(configurationId)
    , m_record(std::move(record))
    , m_mode(mode)
{
}

bool AddInterfacePageCommand::prepare() { return exists(InterfaceConfigurationArrayId, m_configurationId); }

void AddInterfacePageCommand::edit()
{
    const NewInterfacePageData& data = m_record.page;
    auto* page = new InterfacePage();
    Archive::ObjectPtr object(page);
    page->setUserName(data.name);
    page->setIconKey(data.iconId < 0 ? 0xFFFFFFFFu : quint32(data.iconId));
    page->setBackground(data.backgroundColour, data.backgroundGradient, page->getGradientRotation());
    page->setBackgroundImageKey(data.backgroundImageId);
    page->setLayoutName(data.layoutName);
    page->setPageSwitcherId(data.pageSwitcherId < 0 ? 0xFFFFFFFFu : quint32(data.pageSwitcherId));
    page->setConfigurationId(quint32(m_configurationId));
    // The highest page number of the interface, plus one.
    qint32 number = 0;
    for (Archive::ObjectIterator<InterfacePage> it(Archive::getArrayInContext(InterfacePageArrayId)); it.next();)
        if (it.current()->getConfigurationId() == quint32(m_configurationId))
            number = std::max(number, it.current()->getUserNumber());
    page->setUserNumber(number + 1);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(InterfacePageArrayId, id, object);
    Archive::editObject(InterfaceConfigurationArrayId, quint32(m_configurationId))
        .as<InterfaceConfiguration>()
        ->insertPage(id, -1);
    addPastedControls(id, m_record.controls, QPoint(0, 0), m_mode == KeepControlKeys);
    m_created = id;
}
