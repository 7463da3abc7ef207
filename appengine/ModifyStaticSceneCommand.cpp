#include "appengine/ModifyStaticSceneCommand.h"

#include "archive/ArchiveAccess.h"
#include "programming/StaticScene.h"

#include <QtCore/QCoreApplication>

#include <stdexcept>
#include <utility>

ModifyStaticSceneCommand::ModifyStaticSceneCommand(quint32 sceneId, const Look& look, qint32 sequence,
                                                   QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("ModifyStaticSceneCommand", "Modify Scene"), parent)
    , m_sequence(sequence)
    , m_sceneId(sceneId)
    , m_look(look)
{
}

bool ModifyStaticSceneCommand::prepare()
{
    return static_cast<bool>(Archive::ConstObjectPtr<StaticScene>(Archive::getObject(StaticScene::ArrayId, m_sceneId)));
}

int ModifyStaticSceneCommand::id() const
{
    // A number of this class alone, distinct from every other mergeable command's.
    static const int number = 0x5C0E;
    return number;
}

bool ModifyStaticSceneCommand::mergeWith(const QUndoCommand* other)
{
    const auto* o = dynamic_cast<const ModifyStaticSceneCommand*>(other);
    return o && m_sequence != -1 && o->m_sequence == m_sequence && o->m_sceneId == m_sceneId;
}

void ModifyStaticSceneCommand::swap()
{
    StaticScene* scene = Archive::editObject(StaticScene::ArrayId, m_sceneId).as<StaticScene>();
    if (!scene)
        throw std::runtime_error("the static scene does not exist");
    std::swap(scene->look, m_look);
}
