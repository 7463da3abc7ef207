#include "programming/presets/Contour.h"

#include "model/fixtures/Noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double DegToRad = std::numbers::pi / 180.0;
constexpr double RadToDeg = 180.0 / std::numbers::pi;
constexpr quint16 BlankKind = 9;
// Octaves beyond this add less than the float's precision.
constexpr quint32 MaxOctaves = 24;

bool repeats(quint16 kind)
{
    return kind <= 3 || kind == 6 || kind == 8;
}

} // namespace

Contour::Contour()
{
    m_parameters.kind = BlankKind;
}

void Contour::prepare(const ContourParameters& parameters, quint32 width, quint32 height)
{
    *this = Contour();
    m_parameters = parameters;
    m_width = width;
    m_height = height;
    const double w = width;
    const double h = height;

    switch (parameters.kind) {
    case ContourParameters::Linear:
    case ContourParameters::Conical:
    case ContourParameters::Bilinear: {
        const qint32 a = (450 - qint32(parameters.angle)) % 360;
        const double cx = w / 2;
        const double cy = h / 2;
        const double r = std::sqrt(cx * cx + cy * cy);
        const double dx = r * std::cos(a * DegToRad);
        const double dy = r * std::sin(a * DegToRad);
        m_x0 = -dx;
        m_y0 = -dy;
        m_x1 = dx;
        m_y1 = dy;
        m_length = std::sqrt(4 * dx * dx + 4 * dy * dy);
        const double kx = a >= 180 ? cx : -cx;
        const double ky = a >= 90 && a < 270 ? -cy : cy;
        m_extent = 2 * std::abs(2 * dx * (ky + dy) - 2 * dy * (kx + dx)) / m_length;
        if (parameters.kind == ContourParameters::Bilinear)
            m_extent /= 2;
        break;
    }
    case ContourParameters::Radial:
        m_extent = parameters.option == 1 ? std::sqrt(w * w + h * h) / 2 : h / 2;
        break;
    case ContourParameters::Square:
        m_extent = std::min(w, h) / 2;
        break;
    case ContourParameters::Noise:
        m_noise = presetRandom(parameters.seed);
        break;
    case ContourParameters::PerlinNoise: {
        PresetRandom random = presetRandom(parameters.seed);
        const auto offset = [&random] {
            quint32 v = random();
            while (v - 1 > 2147483135u)
                v = random();
            return qint32((v - 1) / 4194303u);
        };
        m_noiseX = offset();
        m_noiseY = offset();
        break;
    }
    case ContourParameters::Value:
        m_power = std::min(1.0, parameters.value / 65536.0);
        break;
    case ContourParameters::Kind8:
        m_slant = parameters.curve * DegToRad;
        m_sin = std::sin(parameters.angle * DegToRad);
        m_cos = std::cos(parameters.angle * DegToRad);
        break;
    default:
        break;
    }
}

double Contour::shapeValue(quint32 x, quint32 y, float z) const
{
    const double w = m_width;
    const double h = m_height;
    const double X = x + 0.5 - w / 2;
    const double Y = y + 0.5 - h / 2;
    switch (m_parameters.kind) {
    case ContourParameters::Linear:
    case ContourParameters::Bilinear: {
        const double qx = X;
        const double qy = -Y;
        const double c = (m_x1 - m_x0) * (qy - m_y0) - (m_y1 - m_y0) * (qx - m_x0);
        const double v = c / m_length / m_extent;
        return m_parameters.kind == ContourParameters::Linear ? 0.5 - v : std::abs(v);
    }
    case ContourParameters::Radial: {
        const double v = std::sqrt(X * X + Y * Y) / m_extent;
        return m_parameters.repeatStyle == 0 ? std::min(v, 1.0) : v;
    }
    case ContourParameters::Conical: {
        const double theta = std::atan2(Y, X) * RadToDeg;
        double c = std::fmod(theta - m_parameters.angle + 90 + 720, 360.0);
        const qint32 k = m_parameters.curve;
        if (k != 0) {
            double d = std::sqrt(X * X + Y * Y) * std::abs(k) / (m_extent / 2);
            if (k < 0)
                d = -d;
            // Whole degrees toward zero, wrapped into 0 to 359 (in doubles: d can be large).
            c = std::fmod(std::trunc(c - d), 360.0);
            if (c < 0)
                c += 360;
            if (!std::isfinite(c))
                c = 0;
        }
        return c / 360;
    }
    case ContourParameters::Square: {
        const double hx = w / 2;
        const double hy = h / 2;
        const double m = std::min(hx, hy);
        const double ax = std::abs(X);
        const double ay = std::abs(Y);
        if (ax > (hx - hy) + ay)
            return (hx - m) > ax ? 0.0 : (ax - (hx - m)) / m;
        return (hy - m) > ay ? 0.0 : (ay - (hy - m)) / m;
    }
    case ContourParameters::Noise:
        return m_noise() / 2147483647.0;
    case ContourParameters::PerlinNoise: {
        if (m_parameters.depth == 0)
            return 0.5;
        const float u = float(x) * float(m_parameters.xScale) / float(m_width) + float(m_noiseX);
        const float v = float(y) * float(m_parameters.yScale) / float(m_height) + float(m_noiseY);
        float sum = 0.0f;
        const quint32 octaves = std::min<quint32>(m_parameters.depth, MaxOctaves);
        for (quint32 i = 0; i < octaves; ++i) {
            const float scale = std::ldexp(1.0f, int(i));
            sum += perlinNoise3D(u * scale, v * scale, z) / scale;
        }
        return (sum + 1.0f) * 0.5f;
    }
    case ContourParameters::Value: {
        const double fx = (x + 0.5) / w;
        const double fy = (y + 0.5) / h;
        return 1.0 - std::pow(4 * fx * (1 - fx) * 4 * fy * (1 - fy), m_power);
    }
    case ContourParameters::Kind8: {
        const double m = std::min(w, h);
        const double t = ((x + 0.5) * 2 - w) / m;
        const double u = ((y + 0.5) * 2 - h) / m;
        const double v = (t * m_sin + u * m_cos + std::tan(m_slant) * std::abs(t * m_cos - u * m_sin)) / 2;
        if (m_parameters.repeatStyle == 0)
            return std::clamp(v, 0.0, 1.0);
        return v - std::floor(v);
    }
    default:
        return 0.0;
    }
}

double Contour::repeated(double value) const
{
    // A repeat count of 0 would make the period infinite: the contour then does not repeat.
    if (!repeats(m_parameters.kind) || m_parameters.repeatStyle == 0 || m_parameters.repeatCount == 0)
        return value;
    const float p = 65536.0f / float(m_parameters.repeatCount);
    const double n = std::trunc(value / p);
    const double f = (value - n * p) / p;
    if (m_parameters.repeatStyle == 2 && std::fmod(n, 2.0) != 0.0)
        return 1 - f;
    return f;
}

double Contour::lookup(quint32 x, quint32 y, float z) const
{
    if (m_parameters.kind > 8)
        return 0.0;
    return repeated(shapeValue(x, y, z));
}
