#include "TestClasses.h"

namespace ArchiveTest {

Holder::Holder(const Holder& other)
    : ObjectBase(other)
    , held(other.held ? other.held->clone() : nullptr)
{
}

void Holder::read(InStream& in)
{
    held.reset();
    const int code = in.peekTag();
    if (code == ClassCode::Null) {
        in.openTag(ClassCode::Null);
        in.closeTag(ClassCode::Null);
        return;
    }
    std::unique_ptr<Archive::ObjectBase> object(DirectoryTransponderBase::createObject(code));
    in.openTag(code);
    object->read(in);
    in.closeTag(code);
    held = std::move(object);
}

void Holder::write(OutStream& out) const
{
    if (!held) {
        out.openTag(ClassCode::Null, false);
        out.closeTag(ClassCode::Null);
        return;
    }
    out.openTag(int(held->typeId()), true);
    held->write(out);
    out.closeTag(int(held->typeId()));
}

namespace {
const ClassRegistrar colourTag{ColourTag::Code, "ColourTag", &ClassRegistrar::make<ColourTag>};
const ClassRegistrar versioned{Versioned::Code, "Versioned", &ClassRegistrar::make<Versioned>};
const ClassRegistrar holder{Holder::Code, "Holder", &ClassRegistrar::make<Holder>};
const ClassRegistrar triggerDirectory{170, "TriggerDirectory", &ClassRegistrar::make<TriggerDirectory>};
const ClassRegistrar mimePixture{0x8001, "MIMEInterfaceControl", &ClassRegistrar::make<ColourTag>};
} // namespace

} // namespace ArchiveTest
