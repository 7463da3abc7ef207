// The strobe player: every pixel shows the colour while the phase is within the lit part of the
// cycle, else black (transparent black when the strobe is transparent).

typedef struct {
    float4 colour;
    int transparent;
    float active;
    float t;
    uchar padding[36];
} StrobeParams;

__kernel void strobe(__constant StrobeParams* params, __write_only image2d_t output)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x >= get_image_width(output) || p.y >= get_image_height(output))
        return;
    const float4 dark = (float4)(0.0f, 0.0f, 0.0f, params->transparent ? 0.0f : 1.0f);
    write_imagef(output, p, params->t <= params->active ? params->colour : dark);
}
