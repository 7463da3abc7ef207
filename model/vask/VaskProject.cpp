#include "model/vask/VaskProject.h"

#include "model/ObjectLookup.h"
#include "model/StreamSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include <stdexcept>

MODEL_REGISTER_CLASS(Vask::Project)
MODEL_REGISTER_CLASS(Vask::User)
MODEL_REGISTER_RECORD(Vask::Credentials)
MODEL_REGISTER_CLASS(Vask::PasswordStore)

namespace Vask {

namespace {

constexpr int NodeKeyFrame = 380;
constexpr quint16 NodeKeyVariantSince = 761;

} // namespace

QString Project::pairText(quint32 first, quint32 second) const
{
    const auto found = pairTexts.find({first, second});
    return found == pairTexts.end() ? QString() : found->second;
}

void Project::read(InStream& in)
{
    in >> text >> uuid >> secondUuid >> value >> name;
    pairSets.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint32 key = 0;
        i >> key;
        std::set<Pair>& pairs = pairSets[key];
        pairs.clear();
        Model::readCounted(i, ClassCode::Set, [&](InStream& e) {
            Pair pair;
            e >> pair.first >> pair.second;
            pairs.insert(pair);
        });
    });
    pairTexts.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        Pair pair;
        QString t;
        i >> pair.first >> pair.second >> t;
        pairTexts[pair] = t;
    });
}

void Project::write(OutStream& out) const
{
    out << text << uuid << secondUuid << value << name;
    Model::writeCounted(out, ClassCode::Map, pairSets, [](OutStream& o, const auto& entry) {
        o << entry.first;
        Model::writeCounted(o, ClassCode::Set, entry.second,
                            [](OutStream& e, const Pair& pair) { e << pair.first << pair.second; });
    });
    Model::writeCounted(out, ClassCode::Map, pairTexts, [](OutStream& o, const auto& entry) {
        o << entry.first.first << entry.first.second << entry.second;
    });
}

QString projectName(quint32 number)
{
    const auto project = Model::findObjectOf<Project>(Array::Project, number);
    return project ? project->name : QString();
}

void User::read(InStream& in)
{
    in >> name >> number >> role;
    credential.clear();
    if (in.version() >= 189) {
        in >> credential;
    } else {
        QString dropped;
        in >> dropped;
    }
}

void User::write(OutStream& out) const
{
    out << name << number << role << credential;
}

QString userDisplayName(quint32 number, int databaseId)
{
    const auto user = Model::findObjectOf<User>(Array::Users, number, databaseId);
    if (!user)
        return {};
    if (!user->name.isEmpty())
        return user->name;
    return QCoreApplication::translate("Vask", "User") + QLatin1Char(' ') + QString::number(user->number);
}

quint32 countRoleZeroUsers(int databaseId)
{
    if (Archive::findArray(Array::Users, databaseId) == nullptr)
        return 0;
    quint32 count = 0;
    Archive::ObjectIterator<User> users(Archive::getArray(Array::Users, databaseId));
    while (users.next())
        if (users.current()->role == 0)
            ++count;
    return count;
}

void Credentials::read(InStream& in)
{
    in >> userName >> password;
}

void Credentials::write(OutStream& out) const
{
    out << userName << password;
}

QDebug operator<<(QDebug debug, const Credentials& credentials)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Credentials(" << credentials.userName << ", "
                    << (credentials.password.isEmpty() ? "no password" : "password set") << ')';
    return debug;
}

Credentials PasswordStore::credentials(const NodeKey& node) const
{
    const auto found = entries.find(node);
    return found == entries.end() ? Credentials() : found->second;
}

void PasswordStore::read(InStream& in)
{
    entries.clear();
    const bool withUserNames = in.version() >= 367;
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        NodeKey node;
        i.openTag(NodeKeyFrame);
        readNodeKey(i, node);
        i.closeTag(NodeKeyFrame);
        Credentials& entry = entries[node];
        if (withUserNames) {
            Model::readRecord(i, entry);
        } else {
            entry.userName = DefaultUserName;
            i >> entry.password;
        }
    });
}

void PasswordStore::write(OutStream& out) const
{
    Model::writeCounted(out, ClassCode::Map, entries, [](OutStream& o, const auto& entry) {
        o.openTag(NodeKeyFrame, true);
        writeNodeKey(o, entry.first);
        o.closeTag(NodeKeyFrame);
        Model::writeRecord(o, entry.second);
    });
}

QDebug operator<<(QDebug debug, const PasswordStore& store)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "PasswordStore(";
    for (const auto& [node, credentials] : store.entries)
        debug << node.text() << ": " << credentials << "; ";
    debug << ')';
    return debug;
}

void readNodeKey(InStream& in, NodeKey& key)
{
    QString text;
    if (in.version() < NodeKeyVariantSince) {
        quint8 type = 0;
        in >> type >> text;
        key = NodeKey::controller(type, text);
        return;
    }
    quint8 index = 0;
    in >> index;
    in.checkRead();
    if (index == 0) {
        quint8 type = 0;
        in >> type >> text;
        key = NodeKey::controller(type, text);
    } else if (index == 1) {
        quint16 type = 0;
        in >> type >> text;
        key = NodeKey::device(type, text);
    } else {
        throw std::runtime_error("Unhandled NodeKey::TypeVariant variant index");
    }
}

void writeNodeKey(OutStream& out, const NodeKey& key)
{
    out << quint8(key.type().index());
    if (key.type().index() == 0)
        out << std::get<0>(key.type());
    else
        out << std::get<1>(key.type());
    out << key.text();
}

} // namespace Vask
