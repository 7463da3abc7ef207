#pragma once
// Class families whose root is not an archive object (interaction transforms, the play actions of
// the second product line) still take their stored type ids from the class registry: the
// registry makes a FamilyHolder around a new member of the family, and the owner's reader takes
// the member out of it. A frame whose id makes anything else is refused before it is read.

#include "model/StreamSupport.h"

#include <memory>

namespace Model {

template <class Root>
class FamilyHolder : public Archive::ObjectBase {
public:
    FamilyHolder() = default;
    explicit FamilyHolder(std::shared_ptr<Root> member)
        : value(std::move(member))
    {
    }

    void read(InStream& in) override
    {
        if (value)
            value->read(in);
    }
    void write(OutStream& out) const override
    {
        if (value)
            value->write(out);
    }
    quint32 typeId() const override { return value ? value->typeId() : quint32(ClassCode::ObjectBase); }
    FamilyHolder* clone() const override
    {
        return new FamilyHolder(value ? std::shared_ptr<Root>(value->clone()) : nullptr);
    }

    std::shared_ptr<Root> value;
};

// The registry's factory for a concrete member class of a family.
template <class Root, class T>
Archive::ObjectBase* makeFamilyHolder()
{
    return new FamilyHolder<Root>(std::make_shared<T>());
}

// Writes a member framed by its type id, or the NULL frame for none.
template <class Root>
void writeFamilyMember(OutStream& out, const Root* member)
{
    if (member == nullptr) {
        out.openTag(ClassCode::Null, false);
        out.closeTag(ClassCode::Null);
        return;
    }
    const int id = int(member->typeId());
    out.openTag(id, true);
    member->write(out);
    out.closeTag(id);
}

// Reads a framed member of the family (null for the NULL frame). An id the registry cannot make
// fails with the registry's error; an id that makes anything but a member of the family fails
// with "Stored type N (Name) is not a <familyName>".
template <class Root>
std::shared_ptr<Root> readFamilyMember(InStream& in, const char* familyName)
{
    const int stored = in.peekTag();
    if (stored == ClassCode::Null) {
        in.openTag(ClassCode::Null);
        in.closeTag(ClassCode::Null);
        return nullptr;
    }
    MadeMember made = makeMember(
        in, quint32(stored),
        [](const Archive::ObjectBase& o) {
            const auto* holder = dynamic_cast<const FamilyHolder<Root>*>(&o);
            return holder != nullptr && holder->value != nullptr;
        },
        familyName);
    std::shared_ptr<Root> member = static_cast<FamilyHolder<Root>&>(*made.object).value;
    in.openTag(int(made.id));
    member->read(in);
    in.closeTag(int(made.id));
    return member;
}

} // namespace Model

#define MODEL_REGISTER_FAMILY_MEMBER(Root, Type) \
    MODEL_REGISTER_FACTORY(Type::ArchiveTypeId, (&Model::makeFamilyHolder<Root, Type>))
