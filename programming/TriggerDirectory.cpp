#include "programming/TriggerDirectory.h"

#include "model/ArchiveTypes.h"

MODEL_REGISTER_FACTORY(170, []() -> Archive::ObjectBase* { return new TriggerDirectory(); })
