// The 2D colour chase: colours stepped along a contour, each step fading in from the previous
// one over the first `fade` of the step. Bounce runs the inner steps back (0 1 2 3 2 1).

typedef struct {
    int steps;
    int colourOrder; // 0 forwards, 1 backwards, 2 bounce
    float fade;
    float t;
    int padding[12];
} ColourChase2DParams;

__constant sampler_t colour_chase_2d_sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

int colour_chase_2d_fold(int index, int steps, int n)
{
    return index >= steps ? n - index : index;
}

__kernel void colour_chase_2d(__constant ColourChase2DParams* params, __global const float4* colours,
                              __read_only image2d_t contour, __write_only image2d_t output)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x >= get_image_width(output) || p.y >= get_image_height(output))
        return;
    const ColourChase2DParams q = *params;
    if (q.steps <= 0)
        return;
    float f = fmod(q.t + read_imagef(contour, colour_chase_2d_sampler, p).x, 1.0f);
    if (q.colourOrder == 1)
        f = 1.0f - f;
    const int n = q.colourOrder == 2 && q.steps > 1 ? 2 * q.steps - 2 : q.steps;
    int s = (int)(f * (float)n);
    const float r = f * (float)n - (float)s;
    if (s >= n)
        s = 0;
    float4 colour = colours[colour_chase_2d_fold(s, q.steps, n)];
    if (r < q.fade) {
        const int previous = s == 0 ? n - 1 : s - 1;
        colour = mix(colours[colour_chase_2d_fold(previous, q.steps, n)], colour, r / q.fade);
    }
    write_imagef(output, p, colour);
}
