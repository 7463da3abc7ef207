#pragma once
// What the output driver tests share: a receiver that records the packets posted to it through
// the real event loop, and a project database with controllers and universes.

#include "output/drivers/OutputDriverGroup.h"
#include "output/drivers/ProtocolDrivers.h"

#include "io/OutputLive.h"

#include "model/fixtures/tests/ProjectTestSupport.h"
#include "output/Controller.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include <gtest/gtest.h>

#include <vector>

namespace DriverTest {

struct Posted {
    qint32 controller = -1;
    OutputLive::Packet packet;

    quint16 kind() const { return quint16(packet.bytes[0] << 8 | packet.bytes[1]); }
    quint16 be16(int offset) const { return quint16(packet.bytes[std::size_t(offset)] << 8 | packet.bytes[std::size_t(offset) + 1]); }
    quint32 be32(int offset) const { return quint32(be16(offset)) << 16 | be16(offset + 2); }
    quint8 at(int offset) const { return packet.bytes[std::size_t(offset)]; }
    bool maskBit(int channel) const { return (packet.bytes[std::size_t(2 + channel / 8)] >> (channel % 8)) & 1; }
};

// Registered as the Output Live receiver for its lifetime; collects the packets and DALI
// commands delivered to it.
class RecordingReceiver : public QObject {
public:
    RecordingReceiver() { OutputLive::setReceiver(this); }
    ~RecordingReceiver() override { OutputLive::setReceiver(nullptr); }

    // Delivers what was posted to this receiver (the events wait in the event loop's queue).
    std::vector<Posted>& deliver()
    {
        QCoreApplication::sendPostedEvents(this);
        return packets;
    }

    bool event(QEvent* e) override
    {
        if (e->type() == OutputLive::DmxOutputEvent::eventType()) {
            auto* d = static_cast<OutputLive::DmxOutputEvent*>(e);
            packets.push_back({d->controllerId(), *d->packet()});
            return true;
        }
        if (e->type() == OutputLive::DaliOutputEvent::eventType()) {
            dali.push_back(static_cast<OutputLive::DaliOutputEvent*>(e)->action);
            return true;
        }
        return QObject::event(e);
    }

    std::vector<Posted> packets;
    std::vector<DaliActionData> dali;
};

class DriverProject : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        OutputLive::setReceiver(nullptr);
    }
    void TearDown() override
    {
        OutputLive::setReceiver(nullptr);
        setControllerRedirectLookup(nullptr);
        ChannelSourceTable::clearAll();
        ProjectDatabase::TearDown();
    }

    quint32 addController(quint8 type = 1, quint8 refresh = 0, quint32 wanted = Archive::INVALID_OBJECT)
    {
        Controller c(type);
        if (refresh)
            c.setDmxRefreshRate(refresh);
        return add(Controller::ArrayId, c, wanted);
    }
    quint32 addUniverse(qint32 controller, Patch::UniverseKey key, std::vector<Patch::FixtureRecord> patch = {})
    {
        Universe u(1, key, controller);
        for (const auto& r : patch)
            u.addPatchRecord(r);
        return add(Universe::ArrayId, u);
    }
    Archive::ConstObjectPtr<Universe> universe(quint32 id) { return get<Universe>(Universe::ArrayId, id); }
};

} // namespace DriverTest
