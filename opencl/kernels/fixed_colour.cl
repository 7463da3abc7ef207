// The fixed-colour player's pulse: the colour's intensity follows a signed table of 128 values
// (rounded to four decimals) along the pixel order: 0 sine, 1 cosine, 2 square, 3 triangle wave,
// 4 sawtooth.

typedef struct {
    float4 colour;
    float t;
    int base;
    int size;
    int fxTable;
    float activeFraction;
    int padding[7];
} FixedColourParams;

float fixed_colour_table_value(int table, int i)
{
    float v;
    switch (table) {
    case 1:
        v = cospi(2.0f * (float)i / 127.0f);
        break;
    case 2:
        v = (i >= 1 && i <= 64) ? 1.0f : 0.0f;
        break;
    case 3:
        v = i <= 32 ? (float)i / 32.0f : (i <= 96 ? (float)(64 - i) / 32.0f : -(float)(127 - i) / 31.0f);
        break;
    case 4:
        v = i <= 63 ? (float)i / 63.0f : -(float)(127 - i) / 63.0f;
        break;
    default:
        v = sinpi(2.0f * (float)i / 127.0f);
        break;
    }
    return rint(v * 10000.0f) / 10000.0f;
}

__constant sampler_t fixed_colour_sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

__kernel void fixed_colour(__constant FixedColourParams* params, __read_only image2d_t offsets,
                           __write_only image2d_t output)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x >= get_image_width(output) || p.y >= get_image_height(output))
        return;
    const FixedColourParams q = *params;
    float u = fmod(q.t + read_imagef(offsets, fixed_colour_sampler, p).x, 1.0f);
    u = u > q.activeFraction ? 1.0f : u / q.activeFraction;
    const float pos = 127.0f * clamp(u, 0.0f, 1.0f);
    const int s = min((int)floor(pos), 127);
    float value = fixed_colour_table_value(q.fxTable, s);
    if (s < 127)
        value = mix(value, fixed_colour_table_value(q.fxTable, s + 1), pos - (float)s);
    const float intensity = clamp(((float)q.base + (float)q.size * value) / 255.0f, 0.0f, 1.0f);
    write_imagef(output, p, (float4)(q.colour.xyz * intensity, 1.0f));
}
