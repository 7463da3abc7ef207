#include "model/InterfaceManagerState.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(InterfaceManagerState)

namespace {

const NewInterfacePageData& sharedDefaultPage()
{
    static const NewInterfacePageData page;
    return page;
}

} // namespace

void InterfaceManagerState::setNewInterfaceData(const NewInterfaceData& data)
{
    m_newInterface = data;
    m_newInterface.pages.assign(1, NewInterfacePageData());
    m_newInterface.idSet.clear();
}

const NewInterfacePageData& InterfaceManagerState::newInterfacePageData(quint32 interfaceId) const
{
    const auto found = m_newPages.find(interfaceId);
    return found == m_newPages.end() ? sharedDefaultPage() : found->second;
}

void InterfaceManagerState::setNewInterfacePageData(quint32 interfaceId, const NewInterfacePageData& data,
                                                    quint32 pageId)
{
    NewInterfacePageData& stored = m_newPages.try_emplace(interfaceId, sharedDefaultPage()).first->second;
    stored = data;
    if (data.navigationOption != 1)
        return;
    if (const InterfaceModelLookup* lookup = InterfaceModelLookup::installed())
        if (const auto page = lookup->page(pageId))
            stored.pageSwitcherId = page->pageSwitcherId;
}

void InterfaceManagerState::forgetNavigationPage(quint32 interfaceId, qint32 pageId)
{
    const auto found = m_newPages.find(interfaceId);
    if (found != m_newPages.end())
        found->second.removePageReference(pageId);
}

void InterfaceManagerState::forgetPageSwitcher(quint32 interfaceId, qint32 switcherId)
{
    const auto found = m_newPages.find(interfaceId);
    if (found != m_newPages.end())
        found->second.removePageSwitcherReference(switcherId);
}

void InterfaceManagerState::read(InStream& in)
{
    AbstractTabBarState::read(in);
    m_newInterface = NewInterfaceData();
    if (in.version() > 106) {
        Model::readRecord(in, m_newInterface);
        if (in.version() <= 349)
            m_newInterface.pages.clear();
        m_newInterface.pages.emplace_back();
    }
    m_newPages.clear();
    if (in.version() > 74)
        Model::readMap(in, m_newPages);
}

void InterfaceManagerState::write(OutStream& out) const
{
    AbstractTabBarState::write(out);
    NewInterfaceData settings = m_newInterface;
    settings.pages.clear();
    Model::writeRecord(out, settings);
    Model::writeMap(out, m_newPages);
}
