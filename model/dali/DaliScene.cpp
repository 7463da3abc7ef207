#include "model/dali/DaliScene.h"

#include "model/ArchiveTypes.h"
#include "model/StreamSupport.h"
#include "model/UserObjectId.h"

#include "archive/ClassRegistry.h"

MODEL_REGISTER_CLASS(DaliScene)
MODEL_REGISTER_FACTORY(201, []() -> Archive::ObjectBase* { return new DaliSceneDirectory(); })

void DaliScene::setUserName(const QString& name)
{
    m_name = singleLineName(name);
}

quint8 DaliScene::level(quint32 fixtureId) const
{
    const auto it = m_levels.find(fixtureId);
    return it == m_levels.end() ? NotInScene : it->second;
}

void DaliScene::write(OutStream& out) const
{
    out << m_name;
    Model::writeCounted(out, ClassCode::Map, m_levels, [](OutStream& o, const auto& entry) {
        o << entry.first << entry.second;
    });
}

void DaliScene::read(InStream& in)
{
    in >> m_name;
    m_levels.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint32 fixture = 0;
        quint8 level = NotInScene;
        i >> fixture >> level;
        m_levels[fixture] = level;
    });
}
