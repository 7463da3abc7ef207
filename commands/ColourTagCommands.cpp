#include "commands/ColourTagCommands.h"

#include "archive/ArchiveAccess.h"
#include "commands/operations/ArrayCapacity.h"
#include "fixtures/PixtureGroup.h"
#include "model/ColourTag.h"
#include "model/Group.h"
#include "nimbet_core/SystemRandom.h"
#include "programming/Trigger.h"

#include <QtCore/QCoreApplication>

#include <random>
#include <vector>

namespace {

constexpr quint32 ColourTagArray = 59;
constexpr quint32 NoTag = 0xFFFFFFFFu;

} // namespace

namespace BrevixOperations {

bool checkColourTagCapacity(quint32 n)
{
    return checkArrayCapacity(ColourTagArray, n);
}

quint32 randomTagColour(quint64 seed)
{
    quint32 s = quint32(seed % 2147483647u);
    if (s == 0)
        s = 1;
    std::minstd_rand generator(s);
    std::uniform_int_distribution<quint32> colour(0, 0xFFFFFF);
    return colour(generator) | 0xFF000000u;
}

qint32 addColourTag()
{
    Archive::ObjectPtr object(new ColourTag());
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(ColourTagArray, id, object);
    if (id == Archive::INVALID_OBJECT)
        return -1;
    object.as<ColourTag>()->setColour(randomTagColour(SystemRandomDevice().generate64()));
    return qint32(id);
}

void deleteColourTag(quint32 tagId)
{
    const Archive::ConstObjectPtr<ColourTag> tag(Archive::getObject(ColourTagArray, tagId));
    if (!tag)
        return;
    Archive::removeObject(ColourTagArray, tag);

    // The carriers are found first and edited afterwards, so no array changes under its walk.
    const auto carriers = [tagId](quint32 arrayId, auto carries) {
        std::vector<quint32> ids;
        for (Archive::ArrayPtr array = Archive::getArrayInContext(arrayId); array.next();)
            if (carries(array.current()))
                ids.push_back(array.currentId());
        return ids;
    };
    for (quint32 id : carriers(Trigger::ArrayId, [tagId](const Archive::ConstObjectPtr<>& o) {
             const Archive::ConstObjectPtr<Trigger> t(o);
             return t && t->getColourTagId() == tagId;
         }))
        Archive::editObject(Trigger::ArrayId, id).as<Trigger>()->setColourTagId(NoTag);
    for (quint32 id : carriers(Group::ArrayId, [tagId](const Archive::ConstObjectPtr<>& o) {
             const Archive::ConstObjectPtr<Group> g(o);
             return g && g->getColourTagId() == tagId;
         }))
        Archive::editObject(Group::ArrayId, id).as<Group>()->setColourTagId(NoTag);
    for (quint32 id : carriers(PixtureGroup::ArrayId, [tagId](const Archive::ConstObjectPtr<>& o) {
             const Archive::ConstObjectPtr<PixtureGroup> g(o);
             return g && g->colourTag == tagId;
         }))
        Archive::editObject(PixtureGroup::ArrayId, id).as<PixtureGroup>()->colourTag = NoTag;
}

} // namespace BrevixOperations

AddColourTagCommand::AddColourTagCommand(QUndoCommand* parent)
    : SnapshotArchiveCommand(QCoreApplication::translate("AddColourTagCommand", "Add new colour tag"), parent)
{
}

AddColourTagCommand::~AddColourTagCommand() = default;

bool AddColourTagCommand::prepare()
{
    return BrevixOperations::checkColourTagCapacity(1);
}

void AddColourTagCommand::edit()
{
    m_tagId = BrevixOperations::addColourTag();
}

DeleteColourTagCommand::DeleteColourTagCommand(qint32 tagId, QUndoCommand* parent)
    : SnapshotArchiveCommand(QCoreApplication::translate("DeleteColourTagCommand", "Delete colour tag"), parent)
    , m_tagId(tagId)
{
}

DeleteColourTagCommand::~DeleteColourTagCommand() = default;

bool DeleteColourTagCommand::prepare()
{
    return m_tagId >= 0 && bool(Archive::ConstObjectPtr<ColourTag>(Archive::getObject(ColourTagArray, quint32(m_tagId))));
}

void DeleteColourTagCommand::edit()
{
    BrevixOperations::deleteColourTag(quint32(m_tagId));
}
