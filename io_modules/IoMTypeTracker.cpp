#include "io_modules/IoMTypeTracker.h"

#include "archive/ArchiveAccess.h"
#include "model/StreamSupport.h"

#include <stdexcept>

MODEL_REGISTER_CLASS(IoMTypeTracker)

namespace {
// Up to this version the tracker also kept the modules by their package UUID.
constexpr quint16 LastWithUuidMap = 121;
} // namespace

void IoMTypeTracker::read(InStream& in)
{
    Model::readMap(in, m_typeOwners);
    if (in.version() <= LastWithUuidMap) {
        Model::readCounted(in, ClassCode::Map, [](InStream& i) {
            QUuid uuid;
            quint32 module = 0;
            i >> uuid >> module;
        });
    }
    m_freeNumbers.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint32 kind = 0;
        FreeNumbers numbers;
        i >> kind >> numbers;
        i.checkRead();
        if (numbers.size() > MaxNumbersPerKind)
            throw std::runtime_error("Type number set of an IO-module kind is too large");
        m_freeNumbers.insert_or_assign(kind, std::move(numbers));
    });
}

void IoMTypeTracker::write(OutStream& out) const
{
    Model::writeMap(out, m_typeOwners);
    Model::writeCounted(out, ClassCode::Map, m_freeNumbers, [](OutStream& o, const auto& entry) {
        o << entry.first << entry.second;
    });
}

void IoMTypeTracker::initialise(quint32 triggers, quint32 conditions, quint32 actions)
{
    const std::pair<quint32, quint32> kinds[] = {{16, triggers}, {17, conditions}, {18, actions}};
    for (const auto& [kind, size] : kinds) {
        if (m_freeNumbers.contains(kind))
            continue;
        FreeNumbers numbers(std::min(size, MaxNumbersPerKind));
        numbers.set();
        m_freeNumbers.emplace(kind, std::move(numbers));
    }
}

quint16 IoMTypeTracker::allocateType(quint32 kind, quint32 module)
{
    const auto it = m_freeNumbers.find(kind);
    if (it == m_freeNumbers.end())
        return NoType;
    const size_t lowest = it->second.find_first();
    if (lowest == FreeNumbers::npos || lowest >= NoType)
        return NoType;
    const quint16 number = quint16(lowest);
    m_typeOwners.insert_or_assign(IoMTypeKey{kind, number}, module);
    it->second.reset(lowest);
    return number;
}

void IoMTypeTracker::markNumber(quint32 kind, quint16 number, bool free)
{
    const auto it = m_freeNumbers.find(kind);
    if (it == m_freeNumbers.end() || number >= it->second.size())
        return;
    it->second.set(number, free);
}

void IoMTypeTracker::releaseTypesOf(const IoModule& module)
{
    for (const auto& [key, index] : module.templateIndexByType()) {
        m_typeOwners.erase(key);
        markNumber(key.kind, key.typeNumber, true);
    }
}

void IoMTypeTracker::claimTypesOf(const IoModule& module, quint32 moduleNumber)
{
    for (const auto& [key, index] : module.templateIndexByType()) {
        m_typeOwners.insert_or_assign(key, moduleNumber);
        markNumber(key.kind, key.typeNumber, false);
    }
}

void IoMTypeTracker::releaseModuleTypes(quint32 module)
{
    // The removal that frees the numbers has already taken the module out of the edit.
    const Archive::ConstObjectPtr<IoModule> committed(Archive::getObject(IoModule::ArrayId, module));
    if (committed)
        releaseTypesOf(*committed);
}

void IoMTypeTracker::claimModuleTypes(quint32 module)
{
    const Archive::ConstObjectPtr<IoModule> current(Archive::getObjectInContext(IoModule::ArrayId, module));
    if (current)
        claimTypesOf(*current, module);
}

quint32 IoMTypeTracker::findType(const IoMTypeKey& key) const
{
    const auto it = m_typeOwners.find(key);
    return it == m_typeOwners.end() ? NoModule : it->second;
}

void initialiseNewIoMTypeTracker(Archive::ObjectBase& tracker, quint32 numbersPerKind)
{
    if (auto* t = dynamic_cast<IoMTypeTracker*>(&tracker))
        t->initialise(numbersPerKind, numbersPerKind, numbersPerKind);
}
