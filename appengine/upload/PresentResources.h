#pragma once
// What a controller already holds, asked before a project is saved for it so that those
// resources travel as empty entries.

#include "nimbet_core/NodeKey.h"

#include <QtCore/QUuid>

#include <set>

class NodeController;

// Called from a save thread: the request runs on the node controller's thread and this waits
// until the node's reply or the session's 2000 ms time-out ends it. A request that cannot be
// sent (unknown node, a request to it already pending, no node controller) ends at once with
// nothing. On the node controller's own thread nothing is asked.
std::set<QUuid> presentResourcesOf(NodeController* nodeController, const NodeKey& key);
