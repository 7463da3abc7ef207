#include "widgets/AddToGroupMenu.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "commands/GroupCommands.h"
#include "fixtures/PixtureGroup.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "util/names/ObjectDisplayNames.h"

#include <QtGui/QIcon>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

using Bits = IdBitset;

// Fixtures handled while the selection becomes keys: 60000 bits cover every fixture number a
// project holds; numbers beyond grow the set instead of indexing past it.
class FixtureSet {
public:
    FixtureSet() : m_bits(60000) {}
    // True the first time the fixture is met.
    bool insert(quint32 fixtureId)
    {
        if (fixtureId >= m_bits.size())
            m_bits.resize(std::size_t(fixtureId) + 1);
        if (m_bits.test(fixtureId))
            return false;
        m_bits.set(fixtureId);
        return true;
    }

private:
    boost::dynamic_bitset<unsigned long> m_bits;
};

void resetBit(Bits& bits, quint32 n)
{
    if (n < bits.size())
        bits.reset(n);
}

void pushOrDelete(ArchiveCommand* command)
{
    if (command->prepare())
        UndoController::instance().stack().push(command);
    else
        delete command;
}

} // namespace

AddToGroupMenu::AddToGroupMenu(qint32 layoutId, QWidget* parent)
    : QMenu(parent)
    , m_icon(QStringLiteral("vlmr:/icons/browser_group.svg"))
{
    setTitle(tr("Add to group"));
    auto& selection = BrevixSelectionManager::instance();
    const auto dali = selection.selectedFixturesDaliState();
    if (dali.state == 1 || (dali.state == 2 && dali.isDali)) {
        setEnabled(false);
        return;
    }

    if (UsageTracker::isControllerLayout(layoutId)) {
        for (Archive::ObjectIterator<PixtureGroup> it(Archive::getArray(PixtureGroup::ArrayId)); it.next();) {
            if (qint64(it.current()->containerId) != qint64(layoutId))
                continue;
            const quint32 id = it.currentId();
            addGroupAction(pixtureGroupDisplayName(id, true), id, true, selectionInsidePixtureGroup(id));
        }
    } else if (const auto root = getGroupObject(0)) {
        for (FixOrGroupKey member : root->members()) {
            if (member.kind() != FixOrGroupKey::Group)
                continue;
            const auto group = getGroupObject(member.number());
            if (!group || !group->isManual())
                continue;
            addGroupAction(groupDisplayName(member.number(), true), member.number(), false,
                           selectionInsideGroup(member.number()));
        }
    }
    if (actions().isEmpty())
        setEnabled(false);
}

AddToGroupMenu::~AddToGroupMenu() = default;

void AddToGroupMenu::addGroupAction(const QString& text, quint32 groupId, bool pixtureGroup, bool disabled)
{
    QAction* action = addAction(m_icon, text);
    action->setEnabled(!disabled);
    if (disabled)
        return;
    connect(action, &QAction::triggered, this, [groupId, pixtureGroup] {
        if (pixtureGroup)
            addSelectionToPixtureGroup(groupId);
        else
            addSelectionToGroup(groupId);
    });
}

bool AddToGroupMenu::selectionInsideGroup(quint32 groupId)
{
    const auto group = getGroupObject(groupId);
    if (!group || group->members().empty())
        return false;
    const auto& selection = BrevixSelectionManager::instance();
    const Bits& selectedFixtures = selection.selection(BrevixSelectionManager::Fixtures);
    const Bits& selectedElements = selection.selection(BrevixSelectionManager::FixtureElements);
    Bits fixtures = selectedFixtures;
    Bits elements = selectedElements;
    for (FixOrGroupKey key : group->members()) {
        if (key.kind() == FixOrGroupKey::FixtureElement) {
            resetBit(elements, key.elementNumber());
        } else if (key.kind() == FixOrGroupKey::Fixture) {
            const quint32 fixtureId = key.number();
            resetBit(fixtures, fixtureId);
            // A fixture whose elements are all selected is itself selected, so the fixture set
            // spares looking up every member.
            if (fixtureId >= selectedFixtures.size() || !selectedFixtures.test(fixtureId))
                continue;
            const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(Fixture::ArrayId, fixtureId));
            if (!fixture)
                continue;
            const auto& ids = fixture->getElementIds();
            const bool all = std::all_of(ids.begin(), ids.end(), [&](quint32 e) {
                return e < selectedElements.size() && selectedElements.test(e);
            });
            if (all)
                for (quint32 element : ids)
                    resetBit(elements, element);
        }
    }
    return fixtures.none() && elements.none();
}

bool AddToGroupMenu::selectionInsidePixtureGroup(quint32 pixtureGroupId)
{
    const Archive::ConstObjectPtr<PixtureGroup> group(Archive::getObject(PixtureGroup::ArrayId, pixtureGroupId));
    if (!group || group->members.empty())
        return false;
    Bits pixtures = BrevixSelectionManager::instance().selection(BrevixSelectionManager::Pixtures);
    for (quint32 index : group->members)
        resetBit(pixtures, index);
    return pixtures.none();
}

void AddToGroupMenu::addSelectionToGroup(quint32 groupId)
{
    const auto group = getGroupObject(groupId);
    if (!group)
        return;
    std::unordered_set<quint64> members;
    members.reserve(group->members().size());
    for (FixOrGroupKey key : group->members())
        members.insert(key.value);

    const auto& selection = BrevixSelectionManager::instance();
    std::vector<FixOrGroupKey> keys;
    keys.reserve(selection.elementOrder().size());
    FixtureSet handled;
    // Whether all of a fixture's elements are selected, asked once per fixture.
    std::unordered_map<quint32, bool> whole;
    for (quint32 elementId : selection.elementOrder()) {
        const Archive::ConstObjectPtr<FixtureElement> element(Archive::getObject(FixtureElement::ArrayId, elementId));
        if (!element)
            continue;
        const quint32 fixtureId = element->getFixtureId();
        // Keys hold 16-bit numbers: an id that does not fit cannot be a member.
        if (fixtureId > 0xFFFF || elementId > 0xFFFF)
            continue;
        auto known = whole.find(fixtureId);
        if (known == whole.end())
            known = whole.emplace(fixtureId, selection.allElementsSelected(fixtureId)).first;
        FixOrGroupKey key;
        if (!known->second)
            key = fixtureElementMemberKey(quint16(fixtureId), quint16(elementId));
        else if (handled.insert(fixtureId))
            key = FixOrGroupKey::fixture(quint16(fixtureId));
        else
            continue;
        if (members.insert(key.value).second)
            keys.push_back(key);
    }
    if (keys.empty())
        return;
    pushOrDelete(new InsertKeysIntoGroupCommand(groupId, keys, -1));
}

void AddToGroupMenu::addSelectionToPixtureGroup(quint32 pixtureGroupId)
{
    const auto& selection = BrevixSelectionManager::instance();
    const quint32 container = selection.currentPixtureContainer();
    std::vector<FixOrGroupKey> keys;
    keys.reserve(selection.pixtureOrder().size());
    for (quint32 index : selection.pixtureOrder())
        keys.push_back(InsertPixturesIntoGroupCommand::pixtureMemberKey(container, index));
    if (keys.empty())
        return;
    pushOrDelete(new InsertPixturesIntoGroupCommand(pixtureGroupId, keys, -1));
}
