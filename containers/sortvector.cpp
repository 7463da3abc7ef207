#include "containers/sortvector.h"

sortvector_el::~sortvector_el() = default;

namespace sortvector_detail {

void failUnlink()
{
    throw std::logic_error("poly_list unlink failed as object not in list");
}

void failIterator()
{
    throw std::logic_error("poly_list iterator invalid");
}

} // namespace sortvector_detail
