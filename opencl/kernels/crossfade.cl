// The crossfade player: every pixel fades from the front colour to the back colour over the cycle.

typedef struct {
    float4 backColour;
    float4 frontColour;
    float t;
    uchar padding[28];
} CrossfadeParams;

__kernel void crossfade(__constant CrossfadeParams* params, __write_only image2d_t output)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x >= get_image_width(output) || p.y >= get_image_height(output))
        return;
    write_imagef(output, p, mix(params->frontColour, params->backColour, params->t));
}
