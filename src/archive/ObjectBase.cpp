#include "archive/ObjectBase.h"

#include "archive/Stream.h"

namespace Archive {

void ObjectBase::read(InStream&) {}

void ObjectBase::write(OutStream&) const {}

quint32 ObjectBase::typeId() const
{
    return ClassCode::ObjectBase;
}

ObjectBase::~ObjectBase() = default;

ObjectBase* ObjectBase::clone() const
{
    return nullptr;
}

void ObjectTag::read(InStream& in)
{
    in >> arrayId >> objectId >> databaseId;
}

void ObjectTag::write(OutStream& out) const
{
    out << arrayId << objectId << databaseId;
}

void ObjectTagRecord::read(InStream& in)
{
    tag.read(in);
}

void ObjectTagRecord::write(OutStream& out) const
{
    tag.write(out);
}

quint32 ObjectTagRecord::typeId() const
{
    return ClassCode::ObjectTag;
}

ObjectBase* ObjectTagRecord::clone() const
{
    return new ObjectTagRecord(*this);
}

} // namespace Archive
