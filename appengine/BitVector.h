#pragma once
// The dynamic bit set (a bit count and 64-bit words) under which sets of object ids, Art-Net
// nets and sub-nets or logical addresses travel in signals and item-model roles.

#include <QtCore/QMetaType>

#include <boost/dynamic_bitset.hpp>

using bitvector = boost::dynamic_bitset<>;

Q_DECLARE_METATYPE(bitvector)
