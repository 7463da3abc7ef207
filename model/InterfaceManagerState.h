#pragma once
// The saved state of the interface editor (view-state index 3): its open interface tabs and the
// remembered settings of the new-interface and new-page wizards (one page setting per interface
// configuration).

#include "model/NewInterfaceData.h"
#include "model/ViewStates.h"

#include <map>

class InterfaceManagerState : public AbstractTabBarState {
public:
    static constexpr quint32 ArchiveTypeId = 262;

    const NewInterfaceData& newInterfaceData() const { return m_newInterface; }
    NewInterfaceData& newInterfaceData() { return m_newInterface; }
    // Keeps the settings with one default page and no ids.
    void setNewInterfaceData(const NewInterfaceData& data);

    // The page settings of the interface, or the shared default settings.
    const NewInterfacePageData& newInterfacePageData(quint32 interfaceId) const;
    // Stores a copy; with the navigation option 1 the page switcher of the existing page
    // `pageId` is taken over.
    void setNewInterfacePageData(quint32 interfaceId, const NewInterfacePageData& data, quint32 pageId);
    bool removeNewInterfacePageData(quint32 interfaceId) { return m_newPages.erase(interfaceId) != 0; }
    void forgetNavigationPage(quint32 interfaceId, qint32 pageId);
    void forgetPageSwitcher(quint32 interfaceId, qint32 switcherId);
    const std::map<quint32, NewInterfacePageData>& newPageSettings() const { return m_newPages; }

    // The wizard settings are stored from version 107 (their pages are dropped up to 349, and a
    // default page is added), the page settings from 75.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfaceManagerState* clone() const override { return new InterfaceManagerState(*this); }

    friend bool operator==(const InterfaceManagerState& a, const InterfaceManagerState& b)
    {
        return static_cast<const AbstractTabBarState&>(a) == b && a.m_newInterface == b.m_newInterface
               && a.m_newPages == b.m_newPages;
    }

private:
    NewInterfaceData m_newInterface;
    std::map<quint32, NewInterfacePageData> m_newPages;
};
