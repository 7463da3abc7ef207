#pragma once
// Stand-ins for the project model's classes in the tests of the project storage code: plain
// archive objects that implement the storage interfaces the real model classes implement.

#include "archive/project/ModelInterfaces.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <map>

namespace StandIn {

using namespace ProjectModel;

template <class Derived>
class Cloneable : public Archive::ObjectBase {
public:
    ObjectBase* clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

class Properties : public Cloneable<Properties>, public BackgroundList, public ResourceSettings {
public:
    QList<Archive::ObjectId> backgroundIds() const override { return backgrounds; }
    void appendBackgroundId(Archive::ObjectId id) override { backgrounds.append(id); }
    quint32 resourceTypeMask() const override { return mask; }
    void setResourceTypeMask(quint32 m) override { mask = m; }
    quint32 getResourceUpdateChoice() const override { return choice; }
    void setResourceUpdateChoice(quint32 c) override { choice = c; }
    QList<Archive::ObjectId> backgrounds;
    quint32 mask = 0;
    quint32 choice = 0;
};

class Layout : public Cloneable<Layout>, public BackgroundList {
public:
    QList<Archive::ObjectId> backgroundIds() const override { return backgrounds; }
    void appendBackgroundId(Archive::ObjectId id) override { backgrounds.append(id); }
    QList<Archive::ObjectId> backgrounds;
};

// Media clips, DMX recordings, fixture models, fonts and background elements.
class Reference : public Cloneable<Reference>, public ResourceReference, public LayoutBackgroundSetup {
public:
    static constexpr int BackgroundCode = 0x7B01;
    Reference() = default;
    Reference(QUuid u, QString p, QString n = {}) : uuid(u), path(std::move(p)), name(std::move(n)) {}
    QUuid resourceUuid() const override { return uuid; }
    QString resourcePath() const override { return path; }
    void setResourceUuid(const QUuid& u) override { uuid = u; }
    void setResourcePath(const QString& p) override { path = p; }
    QString resourceOwnerName() const override { return name; }
    void setUpLayoutBackground(const QUuid& u, const QString& p, quint8 mode) override
    {
        uuid = u;
        path = p;
        scaleMode = mode;
        scale = 10.0;
    }
    QUuid uuid;
    QString path;
    QString name;
    quint8 scaleMode = 0;
    double scale = 1.0;
};

class Adjustment : public Cloneable<Adjustment>, public OutputMaskHolder {
public:
    OutputMask outputMask() const override { return mask; }
    void setOutputMask(const OutputMask& m) override { mask = m; }
    OutputMask mask;
};

class Composition : public Cloneable<Composition>, public ContentTargetMasks {
public:
    quint32 getFirstContentTargetInstance() const override { return instances.empty() ? NoInstance : instances[0]; }
    quint32 getNextContentTargetInstance(quint32 instance) const override
    {
        for (size_t i = 0; i + 1 < instances.size(); ++i)
            if (instances[i] == instance)
                return instances[i + 1];
        return NoInstance;
    }
    bool hasContentTarget(quint8 id) const override { return targets.count(id) != 0; }
    OutputMask contentTargetMask(quint8 id) const override { return targets.at(id); }
    void setContentTargetMask(quint8 id, const OutputMask& m) override { targets[id] = m; }
    std::vector<quint32> instances;
    std::map<quint8, OutputMask> targets;
};

class Configuration : public Cloneable<Configuration>, public ThemeUser {
public:
    explicit Configuration(Archive::ObjectId t = 0) : theme(t) {}
    Archive::ObjectId interfaceThemeId() const override { return theme; }
    Archive::ObjectId theme;
};

class Theme : public Cloneable<Theme>, public ThemeImages {
public:
    Image splashImage(int index) const override { return splash[index]; }
    void setSplashImageUuid(int index, const QUuid& u) override { splash[index].uuid = u; }
    void setSplashImagePath(int index, const QString& p) override
    {
        splash[index].path = p;
        digests[p] = digest(p);
    }
    std::vector<quint32> imageKeys(ImageMap map) const override
    {
        std::vector<quint32> keys;
        for (const auto& [k, v] : maps[map])
            keys.push_back(k);
        return keys;
    }
    Image image(ImageMap map, quint32 key) const override { return maps[map].at(key); }
    void setImageUuid(ImageMap map, quint32 key, const QUuid& u) override { maps[map][key].uuid = u; }
    void setImagePath(ImageMap map, quint32 key, const QString& p) override
    {
        maps[map][key].path = p;
        digests[p] = digest(p);
    }
    static QByteArray digest(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5) : QByteArray();
    }
    Image splash[3];
    std::map<quint32, Image> maps[4];
    std::map<QString, QByteArray> digests;
};

class ResourceKeys : public Cloneable<ResourceKeys>, public ResourceKeyTable {
public:
    QString pathOfKey(int key) const override
    {
        const auto it = paths.find(key);
        return key == -1 || it == paths.end() ? QString() : it->second;
    }
    QList<int> keysOfPath(const QString& path) const override
    {
        QList<int> keys;
        for (const auto& [k, p] : paths)
            if (p == path)
                keys.append(k);
        return keys;
    }
    std::map<int, QString> paths;
};

class IoObject : public Cloneable<IoObject>, public IoParameterHolder {
public:
    quint32 ioObjectType() const override { return type; }
    std::map<QString, QVariant> ioParameters() const override { return parameters; }
    std::pair<quint8, quint8> remoteDevice() const override { return device; }
    quint8 outputNumber() const override { return output; }
    quint16 outputVariableSlot() const override { return slot; }
    quint32 type = 0;
    std::map<QString, QVariant> parameters;
    std::pair<quint8, quint8> device{0, 0};
    quint8 output = 255;
    quint16 slot = 0xFFFF;
};

} // namespace StandIn
