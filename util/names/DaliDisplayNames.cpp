#include "util/names/DaliDisplayNames.h"

#include "model/ObjectLookup.h"
#include "model/dali/DaliInterface.h"
#include "model/dali/DaliScene.h"

#include <QtCore/QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

Archive::ConstObjectPtr<DaliInterface> findInterface(quint32 interfaceId)
{
    if (interfaceId == 0xFFFFFFFFu)
        return {};
    return Model::findObjectOf<DaliInterface>(DaliInterface::ArrayId, interfaceId);
}

const DaliGroup* findGroup(const DaliInterface& interface, quint32 groupNumber)
{
    const DaliInterface::GroupMap& groups = interface.membersOf(DaliInterface::ControlGear);
    const auto it = groups.find(groupNumber);
    return it == groups.end() ? nullptr : &it->second;
}

} // namespace

QString daliInterfaceDisplayName(quint32 interfaceId, bool* isDefault)
{
    const auto interface = findInterface(interfaceId);
    if (!interface)
        return {};
    const bool useDefault = interface->getUserName().isEmpty();
    if (isDefault)
        *isDefault = useDefault;
    return useDefault ? tr("Interface %1").arg(quint32(interface->getUserNumber())) : interface->getUserName();
}

QString daliGroupDisplayName(quint32 interfaceId, quint32 groupNumber, bool withNumber, bool* isDefault)
{
    const auto interface = findInterface(interfaceId);
    if (!interface)
        return {};
    const DaliGroup* group = findGroup(*interface, groupNumber);
    if (!group)
        return {};
    const bool useDefault = group->name.isEmpty();
    if (isDefault)
        *isDefault = useDefault;
    const QString text = useDefault ? tr("Group %1").arg(groupNumber) : group->name;
    return withNumber ? QString::number(groupNumber) + QLatin1String(": ") + text : text;
}

QString daliSceneDisplayName(quint32 sceneId, bool* isDefault)
{
    if (sceneId == 0xFFFFFFFFu)
        return {};
    const auto scene = Model::findObjectOf<DaliScene>(DaliScene::ArrayId, sceneId);
    if (!scene)
        return {};
    const auto directory = Model::findObjectOf<DaliSceneDirectory>(DaliSceneDirectoryArray, DaliSceneDirectoryObject);
    if (!directory)
        return {};
    const std::optional<double> number = directory->numberOf(sceneId);
    if (!number)
        return {};
    const bool useDefault = scene->getUserName().isEmpty();
    if (isDefault)
        *isDefault = useDefault;
    return useDefault ? tr("Scene %1").arg(qint64(*number)) : scene->getUserName();
}

quint64 daliGroupMembers(quint32 interfaceId, quint32 groupNumber)
{
    const auto interface = findInterface(interfaceId);
    if (!interface)
        return 0;
    const DaliGroup* group = findGroup(*interface, groupNumber);
    return group ? group->members : 0;
}
