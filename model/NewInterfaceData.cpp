#include "model/NewInterfaceData.h"

#include "model/StreamSupport.h"

#include <atomic>

MODEL_REGISTER_RECORD(NavigationButtonData)
MODEL_REGISTER_RECORD(NewInterfacePageData)
MODEL_REGISTER_RECORD(NewInterfaceData)

namespace {
std::atomic<const InterfaceModelLookup*> installedLookup{nullptr};
} // namespace

InterfaceModelLookup::~InterfaceModelLookup() = default;

void InterfaceModelLookup::install(const InterfaceModelLookup* lookup)
{
    installedLookup = lookup;
}

const InterfaceModelLookup* InterfaceModelLookup::installed()
{
    return installedLookup;
}

void NavigationButtonData::read(InStream& in)
{
    quint8 code = 0;
    in >> code >> target;
    function = code;
}

void NavigationButtonData::write(OutStream& out) const
{
    out << quint8(function) << target;
}

NewInterfacePageData::NewInterfacePageData(const InterfacePageFacts& page)
    : name(page.name)
    , iconId(page.iconId)
    , userNumber(page.userNumber)
    , backgroundGradient(page.gradient)
    , backgroundImageId(page.backgroundImageId)
    , backgroundMode(page.backgroundCode)
    , layoutName(page.layoutName)
    , pageSwitcherId(page.pageSwitcherId)
    , memberIds(page.memberIds)
{
    const InterfaceModelLookup* lookup = InterfaceModelLookup::installed();
    if (lookup) {
        const auto configuration = lookup->configuration(page.configurationId);
        isStartPage = configuration && configuration->startPageId == page.objectId;
    }
    // A gradient takes the place of the colour.
    if (backgroundGradient.isNull())
        backgroundColour = page.backgroundColourName;
    for (const quint8 code : page.navigationButtonCodes)
        navigationButtons.push_back({code, 0});
    if (page.pageSwitcherId != -1) {
        const auto switcher = lookup ? lookup->pageSwitcher(quint32(page.pageSwitcherId)) : std::nullopt;
        if (switcher) {
            navigationValue1 = switcher->layoutValue1;
            navigationValue2 = switcher->layoutValue2;
        }
    } else if (!page.navigationButtonCodes.empty()) {
        navigationValue1 = page.navigationValue1;
        navigationValue2 = page.navigationValue2;
    }
}

void NewInterfacePageData::removePageReference(qint32 pageId)
{
    for (NavigationButtonData& button : navigationButtons)
        if (button.function == NavigationButtonData::GoToPage && button.target == quint32(pageId))
            button.target = 0xFFFFFFFFu;
}

void NewInterfacePageData::removePageSwitcherReference(qint32 switcherId)
{
    if (pageSwitcherId == switcherId)
        pageSwitcherId = -1;
}

void NewInterfacePageData::read(InStream& in)
{
    quint32 icon = 0;
    quint32 number = 0;
    quint8 mode = 0;
    quint8 value1 = 0;
    quint8 value2 = 0;
    quint32 switcher = 0;
    in >> name >> icon >> iconImage >> number >> isStartPage >> backgroundColour;
    backgroundGradient.read(in);
    in >> backgroundImageId >> mode >> backgroundImage >> layoutName >> value1 >> value2 >> navigationOption >> switcher;
    iconId = qint32(icon);
    userNumber = qint32(number);
    backgroundMode = mode;
    navigationValue1 = value1;
    navigationValue2 = value2;
    pageSwitcherId = qint32(switcher);
    if (in.version() <= 439) {
        std::set<quint32> ids;
        Model::readSet(in, ids);
        memberIds.assign(ids.begin(), ids.end());
    } else {
        Model::readVector(in, memberIds);
    }
    Model::readVector(in, navigationButtons);
}

void NewInterfacePageData::write(OutStream& out) const
{
    out << name << quint32(iconId) << iconImage << quint32(userNumber) << isStartPage << backgroundColour;
    backgroundGradient.write(out);
    out << backgroundImageId << quint8(backgroundMode) << backgroundImage << layoutName << quint8(navigationValue1)
        << quint8(navigationValue2) << navigationOption << quint32(pageSwitcherId);
    Model::writeVector(out, memberIds);
    Model::writeVector(out, navigationButtons);
}

bool operator==(const NewInterfacePageData& a, const NewInterfacePageData& b)
{
    return a.name == b.name && a.iconId == b.iconId && a.iconImage == b.iconImage && a.userNumber == b.userNumber
           && a.isStartPage == b.isStartPage && a.backgroundColour == b.backgroundColour
           && a.backgroundGradient == b.backgroundGradient && a.backgroundImageId == b.backgroundImageId
           && a.backgroundMode == b.backgroundMode && a.backgroundImage == b.backgroundImage
           && a.layoutName == b.layoutName && a.navigationValue1 == b.navigationValue1
           && a.navigationValue2 == b.navigationValue2 && a.navigationOption == b.navigationOption
           && a.pageSwitcherId == b.pageSwitcherId && a.memberIds == b.memberIds
           && a.navigationButtons == b.navigationButtons;
}

NewInterfaceData::NewInterfaceData()
    : pages(1)
{
}

NewInterfaceData::NewInterfaceData(quint32 configurationId)
{
    const InterfaceModelLookup* lookup = InterfaceModelLookup::installed();
    const auto configuration = lookup ? lookup->configuration(configurationId) : std::nullopt;
    if (!configuration)
        return;
    name = configuration->name;
    orientation = qint32(configuration->orientation);
    panelWidth = configuration->panelWidth;
    panelHeight = configuration->panelHeight;
    for (const quint32 pageId : configuration->pageIds)
        if (const auto page = lookup->page(pageId))
            pages.emplace_back(*page);
    idSet = configuration->idSet;
    if (configuration->firstFontId != -1) {
        if (const auto font = lookup->font(quint32(configuration->firstFontId))) {
            fontFamily = font->family;
            fontStyle = font->style;
        }
    }
}

void NewInterfaceData::read(InStream& in)
{
    quint8 orient = 0;
    in >> name >> orient;
    orientation = orient;
    if (in.version() > 372)
        in >> panelWidth >> panelHeight;
    in >> fontFamily >> fontStyle >> themeName;
    pages.clear();
    Model::readCounted(in, ClassCode::Vector, [&](InStream& i) {
        NewInterfacePageData page;
        Model::readRecord(i, page);
        pages.push_back(std::move(page));
    });
    Model::readSet(in, idSet);
}

void NewInterfaceData::write(OutStream& out) const
{
    out << name << quint8(orientation) << panelWidth << panelHeight << fontFamily << fontStyle << themeName;
    Model::writeVector(out, pages);
    Model::writeSet(out, idSet);
}

bool operator==(const NewInterfaceData& a, const NewInterfaceData& b)
{
    return a.name == b.name && a.orientation == b.orientation && a.panelWidth == b.panelWidth
           && a.panelHeight == b.panelHeight && a.fontFamily == b.fontFamily && a.fontStyle == b.fontStyle
           && a.themeName == b.themeName && a.pages == b.pages && a.idSet == b.idSet;
}
