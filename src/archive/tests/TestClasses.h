#pragma once
// Small archive classes for the tests, registered under the codes the object model uses for them.

#include "archive/Directory.h"
#include "archive/ObjectBase.h"
#include "archive/Stream.h"

namespace ArchiveTest {

// The colour tag of the project model: code 758, one quint32.
class ColourTag : public Archive::ObjectBase {
public:
    static constexpr int Code = 758;
    ColourTag() = default;
    explicit ColourTag(quint32 c)
        : colour(c)
    {
    }
    void read(InStream& in) override { in >> colour; }
    void write(OutStream& out) const override { out << colour; }
    quint32 typeId() const override { return Code; }
    ObjectBase* clone() const override { return new ColourTag(*this); }

    quint32 colour = 0;
};

// A class with a field added at version 700 and another at 781, to show version gates.
class Versioned : public Archive::ObjectBase {
public:
    static constexpr int Code = 601;
    void read(InStream& in) override
    {
        in >> first;
        if (in.version() >= 700)
            in >> addedAt700;
    }
    void write(OutStream& out) const override
    {
        out << first;
        if (out.version() >= 700)
            out << addedAt700;
    }
    quint32 typeId() const override { return Code; }
    ObjectBase* clone() const override { return new Versioned(*this); }

    qint32 first = 0;
    QString addedAt700 = QStringLiteral("default");
};

// A class with a polymorphic slot: holds any object, or none.
class Holder : public Archive::ObjectBase {
public:
    static constexpr int Code = 602;
    Holder() = default;
    Holder(const Holder& other);
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return Code; }
    ObjectBase* clone() const override { return new Holder(*this); }

    std::unique_ptr<Archive::ObjectBase> held;
};

struct Trigger;
using TriggerDirectory = ArchiveDirectory<Trigger, 16>;

} // namespace ArchiveTest

template <>
struct ArchiveDirectoryCode<ArchiveTest::Trigger, 16> {
    static constexpr quint32 value = 170;
};
