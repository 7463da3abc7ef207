#pragma once
// Hands out the project-wide type numbers of IO-module trigger, condition and action types, one
// number space per kind, and remembers which module owns each number in use. A project holds one,
// as object 14 of array 0.

#include "io_modules/IoModule.h"

#include <boost/dynamic_bitset.hpp>

#include <map>

class IoMTypeTracker : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 284;
    static constexpr quint32 ArrayId = 0;
    static constexpr quint32 ObjectId = 14;
    static constexpr quint16 NoType = 0xFFFF;
    static constexpr quint32 NoModule = 0xFFFFFFFF;
    // The largest number space a stored kind may have: type numbers are 16 bits.
    static constexpr quint32 MaxNumbersPerKind = 65536;

    using FreeNumbers = boost::dynamic_bitset<unsigned long>;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    IoMTypeTracker* clone() const override { return new IoMTypeTracker(*this); }

    // Gives each of the kinds 16, 17 and 18 that has none yet a number space of the given size,
    // every number free.
    void initialise(quint32 triggers, quint32 conditions, quint32 actions);
    // The lowest free number of the kind, now owned by the module; NoType (changing nothing) when
    // the kind has no number space or no free number.
    quint16 allocateType(quint32 kind, quint32 module);
    // Frees the numbers the module records, as the committed state holds the module.
    void releaseModuleTypes(quint32 module);
    // Takes the numbers the module records again, as the current edit holds the module.
    void claimModuleTypes(quint32 module);
    // The owner of a type, NoModule when the type is not in use.
    quint32 findType(const IoMTypeKey& key) const;

    const std::map<IoMTypeKey, quint32>& typeOwners() const { return m_typeOwners; }
    const std::map<quint32, FreeNumbers>& freeNumbers() const { return m_freeNumbers; }

    // The module's own records, with the committed state or with the edit; the two operations
    // above read the module through these.
    void releaseTypesOf(const IoModule& module);
    void claimTypesOf(const IoModule& module, quint32 moduleNumber);

    friend bool operator==(const IoMTypeTracker& a, const IoMTypeTracker& b)
    {
        return a.m_typeOwners == b.m_typeOwners && a.m_freeNumbers == b.m_freeNumbers;
    }

private:
    void markNumber(quint32 kind, quint16 number, bool free);

    std::map<IoMTypeKey, quint32> m_typeOwners;
    std::map<quint32, FreeNumbers> m_freeNumbers;
};

// Sets up the tracker of a new project: every kind gets numbersPerKind free numbers. Does
// nothing for an object that is not a tracker.
void initialiseNewIoMTypeTracker(Archive::ObjectBase& tracker, quint32 numbersPerKind);
