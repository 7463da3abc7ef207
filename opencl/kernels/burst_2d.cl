// The burst player: a pulse travels along a contour image. The pulse shapes are tables of 128
// values (rounded to four decimals) shared with the colour-on-colour player: 0 half sine,
// 1 square (lit for its first half), 2 triangle, 3 ramp.

typedef struct {
    float4 backColour;
    float4 frontColour;
    int fxTable;
    int reverseFx;
    float active;
    float t;
    float pulseSpeed;
    float pulseWidth;
    float phaseShift;
    int padding;
} Burst2dParams;

float pulse_table_value(int table, int i)
{
    float v;
    switch (table) {
    case 1:
        v = (i >= 1 && i <= 64) ? 1.0f : 0.0f;
        break;
    case 2:
        v = i <= 64 ? (float)i / 64.0f : (float)(127 - i) / 63.0f;
        break;
    case 3:
        v = (float)i / 127.0f;
        break;
    default:
        v = sinpi((float)i / 127.0f);
        break;
    }
    return rint(v * 10000.0f) / 10000.0f;
}

// The table's value at u (0..1); the last entry is read for u = 1, never one past it.
float pulse_value(int table, float u)
{
    const float p = 127.0f * clamp(u, 0.0f, 1.0f);
    const int s = min((int)floor(p), 127);
    float value = pulse_table_value(table, s);
    if (s < 127)
        value = mix(value, pulse_table_value(table, s + 1), p - (float)s);
    return value;
}

__constant sampler_t burst_sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

__kernel void burst_2d(__constant Burst2dParams* params, __read_only image2d_t contour, __write_only image2d_t output)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x >= get_image_width(output) || p.y >= get_image_height(output))
        return;
    const Burst2dParams q = *params;
    const float v = read_imagef(contour, burst_sampler, p).x;
    float a = v / (q.pulseSpeed + q.pulseWidth);
    a = 1.0f - fmod(a + 1.0f - q.phaseShift / 360.0f, 1.0f);
    float u = fmod(q.t + a, 1.0f);
    u = u >= q.active ? 1.0f : u / q.active;
    if (q.reverseFx)
        u = 1.0f - u;
    write_imagef(output, p, mix(q.backColour, q.frontColour, pulse_value(q.fxTable, u)));
}
