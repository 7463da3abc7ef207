#pragma once
// Which universes the controllers can reach for RDM, and when that may have changed. The patch
// view asks it whether to offer discovery on a universe; node changes and project edits make it
// announce that the answer may be different now.

#include "nimbet_core/NodeKey.h"
#include "output/RdmNodeLink.h"

#include <QtCore/QObject>

class RdmMonitor : public QObject {
    Q_OBJECT
public:
    // The link is not owned and must outlive the monitor.
    explicit RdmMonitor(Rdm::NodeLink* link, QObject* parent = nullptr);

    // A project edit that may change what is online (universes, controllers, remote devices);
    // announced once by the next flush.
    void markChanged();
    // After every archive edit: emits onlineUniversesChanged once when something was marked.
    void flush();

    // The node that runs RDM for the universe: its controller's type and serial number in the
    // replication, for DMX, Art-Net and FOV DMX universes (FOV only on an FOV node type); the
    // null key otherwise or when the controller has no serial number there.
    NodeKey rdmNodeKey(quint32 universeId, quint32 replication) const;
    // The universe's node is known, has an address and neither mismatch, and for FOV DMX also
    // reports the FOV device among its attached devices.
    bool isUniverseOnline(quint32 universeId, quint32 replication) const;
    void requestDiscovery(quint32 universeId);

signals:
    void onlineUniversesChanged();
    void discoveryRequested(quint32 universeId);

private:
    Rdm::NodeLink* m_link;
    bool m_changed = false;
};

