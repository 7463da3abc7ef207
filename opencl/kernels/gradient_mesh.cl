// Gradient mesh: a grid of points, each with its own looping colour gradient and weight; every
// pixel blends the colours of the four surrounding points at the current phase, weighted by
// proximity and by the points' (optionally pulsing) weights.

typedef struct {
    float t;
    uint xCount;
    uint yCount;
    int dynamicWeights;
    float dynamicWeightRate;
    uint gradientStopCount;
    int padding[10];
} GradientMeshParams;

static float4 gradient_mesh_colour(__global const float4* colours, __global const float* positions, uint point,
                                   uint stopCount, float t)
{
    const uint base = point * stopCount;
    for (uint i = 0; i < stopCount; ++i) {
        const float position = positions[base + i];
        if (position >= t) {
            if (i == 0)
                return colours[base];
            const float previous = positions[base + i - 1];
            return mix(colours[base + i - 1], colours[base + i], (t - previous) / (position - previous));
        }
    }
    return colours[base + stopCount - 1];
}

static float gradient_mesh_weight(__constant GradientMeshParams* p, __global const float* weights,
                                  __global const float* offsets, uint point)
{
    const float w = weights[point];
    if (!p->dynamicWeights)
        return w;
    return w * (sin(2.0f * M_PI_F * (p->t * p->dynamicWeightRate + offsets[point])) + 1.0f) / 2.0f + (1.0f - w);
}

__kernel void gradient_mesh(__constant GradientMeshParams* params, __global const float4* colours,
                            __global const float* positions, __global const float* weights,
                            __global const float* offsets, __write_only image2d_t output)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    const int width = get_image_width(output);
    const int height = get_image_height(output);
    if (p.x >= width || p.y >= height)
        return;
    const uint xCount = params->xCount;
    const uint yCount = params->yCount;
    const float gx = (float)p.x * (float)(xCount - 1) / (float)width;
    const float gy = (float)p.y * (float)(yCount - 1) / (float)height;
    const uint c = min((uint)floor(gx), xCount - 2);
    const uint r = min((uint)floor(gy), yCount - 2);
    const float fx = gx - (float)c;
    const float fy = gy - (float)r;
    const uint points[4] = {c + xCount * r, c + 1 + xCount * r, c + xCount * (r + 1), c + 1 + xCount * (r + 1)};
    const float proximity[4] = {(1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy, fx * fy};
    float3 sum = (float3)(0.0f);
    float total = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float k = gradient_mesh_weight(params, weights, offsets, points[i]) * proximity[i];
        sum += gradient_mesh_colour(colours, positions, points[i], params->gradientStopCount, params->t).xyz * k;
        total += k;
    }
    const float3 colour = total > 0.0f ? clamp(sum / total, 0.0f, 1.0f) : (float3)(0.0f);
    write_imagef(output, p, (float4)(colour, 1.0f));
}
