#pragma once
// A project database with controllers, universes and fixtures, change listeners that drive a
// patch cache from real commits, and the comparison of a cache with a fresh rebuild.

#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "model/fixtures/PatchCache.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include <gtest/gtest.h>

#include <memory>

namespace PatchTest {

// Listeners of the three arrays, as the application installs them.
class Listeners {
public:
    explicit Listeners(PatchCache& cache)
        : m_controllers(Controller::ArrayId), m_matrices(Patch::PixelMatrixArrayId), m_universes(Universe::ArrayId)
    {
        m_controllers.callback = [&cache](const Archive::ArrayChangeSignal& s) { cache.onControllersChanged(s); };
        m_matrices.callback = [&cache](const Archive::ArrayChangeSignal& s) { cache.onPixelMatricesChanged(s); };
        m_universes.callback = [&cache](const Archive::ArrayChangeSignal& s) { cache.onUniversesChanged(s); };
    }

private:
    Archive::ArrayTransponder m_controllers;
    Archive::ArrayTransponder m_matrices;
    Archive::ArrayTransponder m_universes;
};

using Entries = std::vector<PatchRecordContainer::Entry>;

inline Entries sortedEntries(const PatchRecordContainer& c)
{
    Entries out(c.storage().begin(), c.storage().end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const auto ka = std::tuple_cat(PatchRecordContainer::WholeKey()(a), std::make_tuple(a.uniqueChannelCount, a.elementOffset));
        const auto kb = std::tuple_cat(PatchRecordContainer::WholeKey()(b), std::make_tuple(b.uniqueChannelCount, b.elementOffset));
        return ka < kb;
    });
    return out;
}

// Compares everything the cache derives from the project; empty when equal.
inline std::string differences(PatchCache& kept, PatchCache& fresh)
{
    std::string out;
    if (sortedEntries(kept.entries()) != sortedEntries(fresh.entries()))
        out += "entries differ (" + std::to_string(kept.entries().size()) + " kept, "
               + std::to_string(fresh.entries().size()) + " fresh); ";
    if (kept.proxyLinks() != fresh.proxyLinks())
        out += "proxy links differ; ";
    for (quint32 c = 0; c < PatchCache::ControllerSlots; ++c) {
        if (kept.dviElements(c) != fresh.dviElements(c))
            out += "DVI elements of " + std::to_string(c) + " differ; ";
        auto a = kept.controllerElementMask(c);
        auto b = fresh.controllerElementMask(c);
        if (*a != *b)
            out += "mask of " + std::to_string(c) + " differs; ";
    }
    return out;
}

class PatchProject : public ModelTest::ProjectDatabase {
protected:
    quint32 addController(const Controller& c, quint32 wanted = Archive::INVALID_OBJECT)
    {
        return add(Controller::ArrayId, c, wanted);
    }
    quint32 addUniverse(const Universe& u) { return add(Universe::ArrayId, u); }

    template <class T, class F>
    void edit(quint32 arrayId, quint32 id, F&& change)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p = Archive::editObject(arrayId, id);
        change(*p.template as<T>());
        t.commit();
    }
    void editUniverse(quint32 id, const std::function<void(Universe&)>& change) { edit<Universe>(Universe::ArrayId, id, change); }
    void editController(quint32 id, const std::function<void(Controller&)>& change)
    {
        edit<Controller>(Controller::ArrayId, id, change);
    }
    void remove(quint32 arrayId, quint32 id)
    {
        Archive::EditTransaction t;
        Archive::removeObject(arrayId, Archive::getObjectInContext(arrayId, id));
        t.commit();
    }
};

} // namespace PatchTest
