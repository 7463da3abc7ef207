// The colour-on-colour player: the back and front colours mixed along a contour by a pulse table
// (the burst player's tables, read without blending between entries).

typedef struct {
    float4 backColour;
    float4 frontColour;
    int fxTable;
    int reverseFx;
    float active;
    int invert;
    float t;
    int padding[3];
} ColourOnColourParams;

__constant sampler_t colour_on_colour_sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

__kernel void colour_on_colour(__constant ColourOnColourParams* params, __read_only image2d_t contour,
                               __write_only image2d_t output)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x >= get_image_width(output) || p.y >= get_image_height(output))
        return;
    const ColourOnColourParams q = *params;
    float f = fmod(q.t + read_imagef(contour, colour_on_colour_sampler, p).x, 1.0f);
    if (q.invert)
        f = 1.0f - f >= q.active ? 0.0f : (f - (1.0f - q.active)) / q.active;
    else
        f = f >= q.active ? 1.0f : f / q.active;
    if (q.reverseFx)
        f = 1.0f - f;
    // f = 1 gives index 128, one past the table: its last entry holds the same end value.
    const int i = clamp((int)(128.0f * f), 0, 127);
    write_imagef(output, p, mix(q.backColour, q.frontColour, pulse_table_value(q.fxTable, i)));
}
