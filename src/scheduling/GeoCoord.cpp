#include "scheduling/GeoCoord.h"

#include <cmath>

GeoCoord GeoCoord::fromDegrees(double angle)
{
    const bool negative = angle < 0;
    long total = std::lround(std::fabs(angle) * 3600.0);
    if (total > 180L * 3600L)
        total = 180L * 3600L;
    return fromParts(negative, int(total / 3600), int(total / 60 % 60), int(total % 60));
}

double GeoCoord::toDegrees() const
{
    if (!isSet())
        return 0.0;
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    return isNegative() ? -value : value;
}

namespace {
const int kGeoCoordMetaType = [] {
    qRegisterMetaType<GeoCoord>("GeoCoord");
    return 0;
}();
}
