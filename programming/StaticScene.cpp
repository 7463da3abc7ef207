#include "programming/StaticScene.h"

#include "archive/ArchiveAccess.h"
#include "archive/Stream.h"
#include "model/LegacyStreamedData.h"
#include "model/StreamSupport.h"

#include <QtCore/QCoreApplication>

MODEL_REGISTER_CLASS(StaticScene)
MODEL_REGISTER_CLASS(Scene)
MODEL_REGISTER_CLASS(PlaybackGroup)

StaticScene::StaticScene()
{
    look.setFadeTime(0);
}

void StaticScene::read(InStream& in)
{
    const quint16 v = in.version();
    if (v >= 300) {
        Model::readRecord(in, userObjectId);
    } else {
        QString name;
        quint16 number = 0;
        in >> name >> number;
        userObjectId = UserObjectId(number, name);
    }
    if (v < 11) {
        quint32 dropped = 0;
        in >> dropped;
    } else {
        in >> playbackGroup;
        if (v >= 377)
            in >> priority;
        if (v <= 18) {
            quint32 dropped = 0;
            in >> dropped;
        }
    }
    Model::readRecord(in, look);
    auto readSkew = [&] {
        quint16 repeat = 1;
        quint16 buddies = 1;
        in >> repeat >> buddies;
        look.skewRepeat = repeat;
        look.skewBuddies = buddies;
    };
    if (v < 92) {
        readSkew();
    } else if (v <= 501) {
        std::map<quint32, DaliEl> dali;
        Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
            quint32 key = 0;
            DaliEl element;
            i >> key;
            Model::readRecord(i, element);
            dali[key] = std::move(element);
        });
        if (auto legacy = legacyStreamedData(in))
            legacy->sceneDaliElements[streamObjectId(in)] = std::move(dali);
        if (v <= 183)
            readSkew();
    }
    if (v >= 300)
        in >> sceneFlag;
}

void StaticScene::write(OutStream& out) const
{
    Model::writeRecord(out, userObjectId);
    out << playbackGroup << priority;
    Model::writeRecord(out, look);
    out << sceneFlag;
}

void Scene::read(InStream& in)
{
    const quint16 v = in.version();
    if (v > 611)
        TaggableObject::read(in);
    Model::readRecord(in, userObjectId);
    in >> sceneType;
    Model::readRecord(in, location);
    in >> contentRef >> sceneEnabled;
    if (v <= 611)
        TaggableObject::read(in);
}

void Scene::write(OutStream& out) const
{
    TaggableObject::write(out);
    Model::writeRecord(out, userObjectId);
    out << sceneType;
    Model::writeRecord(out, location);
    out << contentRef << sceneEnabled;
}

QString sceneTypeName(quint8 type)
{
    switch (type) {
    case 0:
        return QCoreApplication::translate("Scene::Type", "Static");
    case 1:
        return QCoreApplication::translate("Scene::Type", "Dynamic");
    case 2:
        return QCoreApplication::translate("Scene::Type", "Timeline");
    default:
        return QString();
    }
}

QUuid sceneUuid(quint32 number)
{
    return QUuid(0x00000030u, 0x0000, 0x8000, 0x80, 0x00, 0x00, 0x00, quint8(number >> 24), quint8(number >> 16),
                 quint8(number >> 8), quint8(number));
}

quint32 sceneNumberFromUuid(const QUuid& uuid)
{
    const QByteArray bytes = uuid.toRfc4122();
    if (bytes.size() != 16 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 0x30)
        return 0xFFFFFFFFu;
    return quint32(quint8(bytes[12])) << 24 | quint32(quint8(bytes[13])) << 16 | quint32(quint8(bytes[14])) << 8
           | quint32(quint8(bytes[15]));
}

void PlaybackGroup::read(InStream& in)
{
    Model::readRecord(in, userObjectId);
}

void PlaybackGroup::write(OutStream& out) const
{
    Model::writeRecord(out, userObjectId);
}

QString playbackGroupDisplayName(qint32 id, bool withNumber, bool* isDefaultName, int databaseId)
{
    if (id == -1)
        return QString();
    const Archive::ConstObjectPtr<PlaybackGroup> group(
        Archive::getObjectInContext(PlaybackGroup::ArrayId, quint32(id), databaseId));
    if (!group)
        return QString();
    const QString number = QString::number(group->userObjectId.getUserNumber());
    QString text = group->userObjectId.getUserName();
    const bool isDefault = text.isEmpty();
    if (isDefault)
        text = QCoreApplication::translate("PlaybackGroup", "Group %1").arg(number);
    if (isDefaultName)
        *isDefaultName = isDefault;
    if (withNumber)
        text = number + QStringLiteral(": ") + text;
    return text;
}
