#include "ArchiveTestSupport.h"

namespace ArchiveTest {

static const ClassRegistrar recordRegistrar{Record::Code, "ArchiveTestRecord", &ClassRegistrar::make<Record>};

} // namespace ArchiveTest
