// Compositions and adjustments per controller, next numbers, live-video and text-slot uses and
// the touch-interface indexes.

#include "appengine/usage_tracker/UsageTracker.h"

#include "interface/InterfaceControl.h"
#include "output/Controller.h"
#include "output/EdmxPassThroughBus.h"
#include "programming/DynamicText.h"

#include <algorithm>

namespace {

template <class R, class Member>
auto viewOf(const Archive::ConstObjectPtr<R>& record, const Member& member)
{
    using T = std::remove_cvref_t<decltype(member)>;
    return UsageView<T>(Archive::ConstObjectPtr<>(record), member);
}

// The set stored under a key of a map in a record, as a view; the shared empty set when absent.
template <class R, class Map>
UsageView<Usage::IdSet> setUnder(const Archive::ConstObjectPtr<R>& record, const Map& map, quint32 key)
{
    if (!record)
        return {};
    const auto it = map.find(key);
    return it == map.end() ? UsageView<Usage::IdSet>() : viewOf(record, it->second);
}

void changeSet(std::map<quint32, Usage::IdSet>& map, quint32 key, quint32 id, bool add)
{
    Usage::IdSet& set = map[key];
    if (add)
        set.insert(id);
    else
        set.erase(id);
}

template <class Map, class Key>
void changeCount(Map& counts, const Key& key, bool add)
{
    if (add) {
        ++counts[key];
        return;
    }
    const auto it = counts.find(key);
    if (it == counts.end())
        return;
    if (--it->second <= 0)
        counts.erase(it);
}

} // namespace

// ---- Compositions and adjustments

void UsageTracker::setControllerComposition(quint32 compositionId, quint32 controllerId, bool add)
{
    if (CompositionUsage* r = editRecord<CompositionUsage>())
        changeSet(r->controllerCompositions, controllerId, compositionId, add);
}

UsageView<Usage::IdSet> UsageTracker::controllerCompositions(quint32 controllerId)
{
    const auto r = contextRecord<CompositionUsage>();
    return r ? setUnder(r, r->controllerCompositions, controllerId) : UsageView<Usage::IdSet>();
}

void UsageTracker::setControllerAdjustment(quint32 adjustmentId, quint32 controllerId, bool add)
{
    if (AdjustmentUsage* r = editRecord<AdjustmentUsage>())
        changeSet(r->controllerAdjustments, controllerId, adjustmentId, add);
}

UsageView<Usage::IdSet> UsageTracker::controllerAdjustments(quint32 controllerId)
{
    const auto r = contextRecord<AdjustmentUsage>();
    return r ? setUnder(r, r->controllerAdjustments, controllerId) : UsageView<Usage::IdSet>();
}

// ---- Next numbers

quint32 UsageTracker::takeNextPixelMatrixNumber()
{
    PixelMatrixUsage* r = editRecord<PixelMatrixUsage>();
    return r ? r->nextNumber.take() : 0;
}

quint32 UsageTracker::takeNextMediaClipNumber()
{
    MediaClipUsage* r = editRecord<MediaClipUsage>();
    return r ? r->nextNumber.take() : 0;
}

quint32 UsageTracker::takeNextFontNumber()
{
    FontUsage* r = editRecord<FontUsage>();
    return r ? r->nextNumber.take() : 0;
}

quint32 UsageTracker::takeNextInterfaceSerial()
{
    InterfaceControlUsage* r = editRecord<InterfaceControlUsage>();
    return r ? r->nextInterfaceSerial.take() : 0;
}

quint32 UsageTracker::takeNextInterfaceFontSerial()
{
    InterfaceControlUsage* r = editRecord<InterfaceControlUsage>();
    return r ? r->nextFontSerial.take() : 0;
}

// ---- Live video and text slots

void UsageTracker::addPixelMatrixLiveVideoUse(quint32 pixelMatrixId, bool add)
{
    if (PixelMatrixUsage* r = editRecord<PixelMatrixUsage>())
        changeCount(r->liveVideoUses, pixelMatrixId, add);
}

UsageView<std::map<quint32, qint32>> UsageTracker::pixelMatrixLiveVideoUses()
{
    const auto r = contextRecord<PixelMatrixUsage>();
    return r ? viewOf(r, r->liveVideoUses) : UsageView<std::map<quint32, qint32>>();
}

void UsageTracker::updateTextSlotUses(const DynamicText& text, bool add)
{
    TextSlotUsage* r = nullptr;
    for (const DynamicTextPart& part : text.parts()) {
        if (part.kind != DynamicTextPart::Slot)
            continue;
        if (!r && !(r = editRecord<TextSlotUsage>()))
            return;
        changeCount(r->slotUses, part.text, add);
    }
}

UsageView<std::map<QString, qint32>> UsageTracker::textSlotUses()
{
    const auto r = contextRecord<TextSlotUsage>();
    return r ? viewOf(r, r->slotUses) : UsageView<std::map<QString, qint32>>();
}

// ---- Touch interfaces

void UsageTracker::setPageSwitcherPage(quint32 pageSwitcherId, quint32 pageId, bool add)
{
    if (InterfaceControlUsage* r = editRecord<InterfaceControlUsage>())
        changeSet(r->pageSwitcherPages, pageSwitcherId, pageId, add);
}

UsageView<Usage::IdSet> UsageTracker::pagesOfPageSwitcher(quint32 pageSwitcherId)
{
    const auto r = contextRecord<InterfaceControlUsage>();
    return r ? setUnder(r, r->pageSwitcherPages, pageSwitcherId) : UsageView<Usage::IdSet>();
}

qint32 UsageTracker::pageSwitcherPageCount(quint32 pageSwitcherId)
{
    return qint32(pagesOfPageSwitcher(pageSwitcherId).size());
}

qint32 UsageTracker::fontOwnerConfiguration(quint32 fontId)
{
    const auto r = contextRecord<InterfaceControlUsage>();
    if (!r)
        return -1;
    const auto it = r->fontOwners.find(fontId);
    return it == r->fontOwners.end() ? -1 : qint32(it->second);
}

void UsageTracker::setFontOwnerConfiguration(quint32 fontId, quint32 configurationId)
{
    if (InterfaceControlUsage* r = editRecord<InterfaceControlUsage>())
        r->fontOwners.emplace(fontId, configurationId);
}

void UsageTracker::forgetFontOwnerConfiguration(quint32 fontId)
{
    if (InterfaceControlUsage* r = editRecord<InterfaceControlUsage>())
        r->fontOwners.erase(fontId);
}

void UsageTracker::addControlKey(quint32 configurationId, const QString& key, quint32 controlId)
{
    if (InterfaceControlUsage* r = editRecord<InterfaceControlUsage>())
        r->controlKeys[{configurationId, key}].insert(controlId);
}

void UsageTracker::removeControlKey(quint32 configurationId, const QString& key, quint32 controlId)
{
    InterfaceControlUsage* r = editRecord<InterfaceControlUsage>();
    if (!r)
        return;
    const auto it = r->controlKeys.find({configurationId, key});
    if (it == r->controlKeys.end())
        return;
    it->second.erase(controlId);
    if (it->second.empty())
        r->controlKeys.erase(it);
}

Usage::IdSet UsageTracker::controlsWithKey(quint32 configurationId, const QString& key)
{
    const auto r = contextRecord<InterfaceControlUsage>();
    if (!r)
        return {};
    const auto it = r->controlKeys.find({configurationId, key});
    return it == r->controlKeys.end() ? Usage::IdSet() : it->second;
}

std::map<QString, Usage::IdSet> UsageTracker::controlKeysOfConfiguration(quint32 configurationId)
{
    std::map<QString, Usage::IdSet> keys;
    const auto r = contextRecord<InterfaceControlUsage>();
    if (!r)
        return keys;
    for (auto it = r->controlKeys.lower_bound({configurationId, QString()});
         it != r->controlKeys.end() && it->first.first == configurationId; ++it)
        keys.emplace(it->first.second, it->second);
    return keys;
}

void UsageTracker::addControlIrSlots(quint32 configurationId, const InterfaceControl& control)
{
    for (qint32 part = 1; part <= 3; ++part) {
        const quint8 slot = control.getIrSlot(part);
        if (slot != InterfaceControl::NoIrSlot)
            assignIrSlot(configurationId, slot, qint32(control.objectId), part);
    }
}

void UsageTracker::removeControlIrSlots(quint32 configurationId, const InterfaceControl& control)
{
    InterfaceControlUsage* r = editRecord<InterfaceControlUsage>();
    if (!r)
        return;
    for (qint32 part = 1; part <= 3; ++part) {
        const quint8 slot = control.getIrSlot(part);
        if (slot == InterfaceControl::NoIrSlot)
            continue;
        // A slot that another control owns (this one lost the claim) stays with its owner.
        const auto it = r->irSlots.find({configurationId, slot});
        if (it != r->irSlots.end() && it->second.controlId == qint32(control.objectId))
            r->irSlots.erase(it);
    }
}

void UsageTracker::assignIrSlot(quint32 configurationId, quint8 slot, qint32 controlId, qint32 part)
{
    if (InterfaceControlUsage* r = editRecord<InterfaceControlUsage>())
        r->irSlots.emplace(std::pair{configurationId, slot}, InterfaceControlUsage::IrOwner{controlId, part});
}

void UsageTracker::releaseIrSlot(quint32 configurationId, quint8 slot)
{
    if (InterfaceControlUsage* r = editRecord<InterfaceControlUsage>())
        r->irSlots.erase({configurationId, slot});
}

std::pair<qint32, qint32> UsageTracker::irSlotOwner(quint32 configurationId, quint8 slot)
{
    const auto r = contextRecord<InterfaceControlUsage>();
    if (!r)
        return {-1, 0};
    const auto it = r->irSlots.find({configurationId, slot});
    return it == r->irSlots.end() ? std::pair{-1, 0} : std::pair{it->second.controlId, it->second.part};
}

// ---- eDMX pass-through bus scans

qint32 UsageTracker::controllerOfEdmxBus(quint32 busId)
{
    if (!Archive::databaseExists() || !Archive::findArray(Controller::ArrayId))
        return -1;
    Archive::ObjectIterator<Controller> it(Archive::getArrayInContext(Controller::ArrayId));
    while (it.next())
        if (it.current()->hasEdmxPassThroughBus(busId))
            return qint32(it.currentId());
    return -1;
}

qint32 UsageTracker::edmxBusOfUniverse(quint32 universeId)
{
    if (!Archive::databaseExists() || !Archive::findArray(EdmxPassThroughBus::ArrayId))
        return -1;
    Archive::ObjectIterator<EdmxPassThroughBus> it(Archive::getArrayInContext(EdmxPassThroughBus::ArrayId));
    while (it.next()) {
        const auto& universes = it.current()->getOutputUniverses();
        if (std::find(universes.begin(), universes.end(), universeId) != universes.end())
            return qint32(it.currentId());
    }
    return -1;
}
