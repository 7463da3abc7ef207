#pragma once
// One latitude or longitude as stored in projects and the city list: four bytes
// {hemisphere flag, degrees, minutes, seconds}. Flag 0 is north or east, any other value south
// or west; 0xFF in every byte means "not set".

#include <QtCore/QMetaType>

#include <cstdint>

struct GeoCoord {
    std::uint8_t flag = 0xFF;
    std::uint8_t degrees = 0xFF;
    std::uint8_t minutes = 0xFF;
    std::uint8_t seconds = 0xFF;

    static constexpr GeoCoord fromParts(bool southOrWest, int deg, int min, int sec)
    {
        return GeoCoord{std::uint8_t(southOrWest ? 1 : 0), std::uint8_t(deg), std::uint8_t(min),
                        std::uint8_t(sec)};
    }
    // Nearest whole second of a signed angle in degrees (negative is south or west).
    static GeoCoord fromDegrees(double angle);

    bool isSet() const { return flag != 0xFF; }
    bool isNegative() const { return flag != 0; }
    // Signed degrees with seconds; 0 when not set.
    double toDegrees() const;

    friend bool operator==(const GeoCoord&, const GeoCoord&) = default;
};

Q_DECLARE_METATYPE(GeoCoord)
