#pragma once
// The program's receiving end of an override download: once the base has opened the downloaded
// database, the RDM UIDs it records for fixtures are taken into the open project as one undo
// step. GUI thread only (the project database and the undo stack live there).

#include "appengine/nodes/OverrideDatabaseStorage.h"

class OrchelinOverrideDatabaseStorage : public OverrideDatabaseStorage {
protected:
    // True when there is nothing to apply or the edit was pushed; false when the project refused
    // it (nothing left to add), with the project unchanged.
    bool applyDatabase() override;
};
