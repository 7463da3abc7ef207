// Hands the touch-interface model to the page and interface descriptions of the project model,
// which sit in a lower library and cannot see these classes. Installed once at start-up; the
// library is linked whole, so every program that has the classes has the lookup.

#include "interface/InterfaceConfiguration.h"
#include "interface/InterfacePage.h"
#include "interface/InterfacePageSwitcher.h"
#include "model/NewInterfaceData.h"

#include "archive/ArchiveAccess.h"

namespace {

class ModelLookup final : public InterfaceModelLookup {
public:
    std::optional<InterfacePageFacts> page(quint32 pageId) const override
    {
        const Archive::ConstObjectPtr<InterfacePage> page(Archive::getObject(InterfacePageArrayId, pageId));
        if (!page)
            return std::nullopt;
        InterfacePageFacts facts;
        facts.objectId = pageId;
        facts.name = page->getUserName();
        facts.userNumber = page->getUserNumber();
        facts.iconId = qint32(page->getIconKey());
        facts.configurationId = page->getConfigurationId();
        facts.backgroundColourName = page->getBackgroundColour();
        facts.gradient = page->getBackgroundGradient();
        facts.backgroundImageId = page->getBackgroundImageKey();
        facts.backgroundCode = quint8(page->getBackgroundImageScaling());
        facts.layoutName = page->getLayoutName();
        const NavigationButtons& navigation = page->getNavigationButtons();
        for (Interface::ButtonFunction f : navigation.functions)
            facts.navigationButtonCodes.push_back(quint8(f));
        facts.navigationValue1 = quint8(navigation.position);
        facts.navigationValue2 = quint8(navigation.alignment);
        facts.pageSwitcherId = qint32(page->getPageSwitcherId());
        facts.memberIds = page->getControlIds();
        return facts;
    }

    std::optional<InterfaceConfigurationFacts> configuration(quint32 configurationId) const override
    {
        const Archive::ConstObjectPtr<InterfaceConfiguration> configuration(
            Archive::getObject(InterfaceConfigurationArrayId, configurationId));
        if (!configuration)
            return std::nullopt;
        InterfaceConfigurationFacts facts;
        facts.name = configuration->getUserName();
        facts.orientation = quint32(configuration->getOrientation());
        facts.panelWidth = quint16(configuration->getResolution().width());
        facts.panelHeight = quint16(configuration->getResolution().height());
        facts.pageIds = configuration->getPageIds();
        facts.idSet = configuration->getPageSwitcherIds();
        facts.startPageId = configuration->getDefaultPageId();
        facts.firstFontId = qint32(configuration->getFontId(Interface::FontSlot::Normal));
        return facts;
    }

    std::optional<PageSwitcherFacts> pageSwitcher(quint32 switcherId) const override
    {
        const Archive::ConstObjectPtr<InterfacePageSwitcher> switcher(
            Archive::getObject(InterfacePageSwitcherArrayId, switcherId));
        if (!switcher)
            return std::nullopt;
        return PageSwitcherFacts{qint32(switcher->getPosition()), qint32(switcher->getAlignment())};
    }

    std::optional<InterfaceFontFacts> font(quint32 fontId) const override
    {
        const Archive::ConstObjectPtr<InterfaceFont> font(Archive::getObject(InterfaceFontArrayId, fontId));
        if (!font)
            return std::nullopt;
        // The font records keep no style of their own.
        return InterfaceFontFacts{font->getFamily(), QString()};
    }
};

const ModelLookup lookup;

struct Installer {
    Installer() { InterfaceModelLookup::install(&lookup); }
} installer;

} // namespace
