// The sparkle player: every pixel rises from the base colour to the sparkle colour and back once
// a cycle, starting at its own fixed random moment (a 16-bit value of the random image).

typedef struct {
    float4 sparkColour;
    float4 baseColour;
    float active;
    float t;
    uchar padding[24];
} SparkleParams;

__constant sampler_t sparkle_sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

__kernel void sparkle(__constant SparkleParams* params, __read_only image2d_t random, __write_only image2d_t output)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x >= get_image_width(output) || p.y >= get_image_height(output))
        return;
    const SparkleParams q = *params;
    const float r = read_imagef(random, sparkle_sampler, p).x;
    const float c = fmod(q.t + r, 1.0f);
    float4 colour = q.baseColour;
    if (c <= q.active) {
        const float h = q.active / 2.0f;
        colour = c < h ? mix(q.baseColour, q.sparkColour, c / h) : mix(q.sparkColour, q.baseColour, (c - h) / h);
    }
    write_imagef(output, p, colour);
}
