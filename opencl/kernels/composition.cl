// Composition of content onto the pixel list of one layout. One work item per pixel over the
// padded pixel count; items at or above the real count are no pixel. Colours are 16-bit per
// channel (65535 = full): red, green, blue, alpha.

typedef struct {
    float2 origin;     // top-left in layout units
    float2 size;       // target pixels (targets: enlarged by twice the blur)
    float2 rOrigin;    // rotation centre in layout units
    float2 wrapLimits; // wrap period (the canvas size)
    float2 maskSize;   // scales the normalised position to index the mask
    uint maskStride;   // bytes per mask line
    float rCos;
    float rSin;
    uchar multiplier;  // layout units per target pixel
    uchar xWrap;
    uchar yWrap;
    uchar mirror;
    uchar flip;
    uchar maskInvert;
    uchar padding[6];
} TargetParams;

enum CompositionFlags {
    CALCULATE_AMBER = 1,
    CALCULATE_WHITE = 2,
    CALCULATE_INTENSITY = 4,
    APPLY_RGB_GAINS = 8,
    WHITE_ADDITIVE = 16
};

// Clockwise-positive rotation of p about c.
static float2 composition_rotate(float2 p, float2 c, float rCos, float rSin)
{
    p -= c;
    p = (float2)(p.x * rCos + p.y * rSin, -p.x * rSin + p.y * rCos);
    return p + c;
}

static int composition_inside(float2 p, float2 size)
{
    return p.x >= 0.0f && p.y >= 0.0f && p.x < size.x && p.y < size.y;
}

// Existing colour o over incoming colour c: what lies in front stays in front, the incoming
// colour only shows through what is not yet opaque. Returns 0 when the pixel stays as it is.
static int composition_blend(float4 o, float4 c, float4* result)
{
    if (c.w <= 0.5f)
        return 0;
    if (o.w == 0.0f) {
        *result = c;
        return 1;
    }
    const float oa = o.w;
    const float ia = c.w * (65535.0f - oa) / 65535.0f;
    float4 r = (o * oa + c * ia) / (oa + ia);
    r.w = oa + ia;
    *result = r;
    return 1;
}

__kernel void build_target_lookup(__constant TargetParams* params, __global const uchar* mask,
                                  __global const float2* positions, __global float4* lookup, int invalidIndex)
{
    const int i = get_global_id(0);
    if (i >= invalidIndex) {
        lookup[i] = (float4)(-1.0f);
        return;
    }
    const TargetParams t = *params;
    float2 p = positions[i] - t.origin;
    if (t.xWrap && (p.x < 0.0f || p.x >= t.wrapLimits.x))
        p.x -= t.wrapLimits.x * floor(p.x / t.wrapLimits.x);
    if (t.yWrap && (p.y < 0.0f || p.y >= t.wrapLimits.y))
        p.y -= t.wrapLimits.y * floor(p.y / t.wrapLimits.y);
    const float multiplier = (float)t.multiplier;
    p /= multiplier;
    const float2 c = t.rOrigin - t.origin;
    p = composition_rotate(p, c, t.rCos, t.rSin);
    const float2 middle = t.size * 0.5f;
    if (t.mirror || t.flip) {
        p -= middle;
        if (t.mirror)
            p.x = -p.x;
        if (t.flip)
            p.y = -p.y;
        p += middle;
    }
    float2 xW = (float2)(t.wrapLimits.x * t.rCos, -t.wrapLimits.x * t.rSin);
    float2 yW = (float2)(t.wrapLimits.y * t.rSin, t.wrapLimits.y * t.rCos);
    if (t.mirror) {
        xW.x = -xW.x;
        yW.x = -yW.x;
    }
    if (t.flip) {
        xW.y = -xW.y;
        yW.y = -yW.y;
    }
    xW /= multiplier;
    yW /= multiplier;

    int hit = composition_inside(p, t.size);
    if (!hit && t.xWrap) {
        if (composition_inside(p + xW, t.size)) {
            p += xW;
            hit = 1;
        } else if (composition_inside(p - xW, t.size)) {
            p -= xW;
            hit = 1;
        }
    }
    if (!hit && t.yWrap) {
        if (composition_inside(p + yW, t.size)) {
            p += yW;
            hit = 1;
        } else if (composition_inside(p - yW, t.size)) {
            p -= yW;
            hit = 1;
        }
    }
    if (!hit && t.xWrap && t.yWrap) {
        const float2 shifts[4] = {xW + yW, -xW + yW, xW - yW, -xW - yW};
        for (int s = 0; s < 4 && !hit; ++s) {
            if (composition_inside(p + shifts[s], t.size)) {
                p += shifts[s];
                hit = 1;
            }
        }
    }
    if (!hit) {
        lookup[i] = (float4)(-1.0f);
        return;
    }
    const float2 n = p / t.size;
    float alpha = 1.0f;
    if (mask != 0) {
        const uint row = (uint)(n.y * t.maskSize.y);
        const uint column = (uint)(n.x * t.maskSize.x);
        const float m = (float)mask[row * t.maskStride + column];
        // Arithmetic inversion: a branch on the flag misbehaves on some drivers.
        const float inv = (float)t.maskInvert;
        alpha = inv - 2.0f * (inv - 0.5f) * m / 255.0f;
    }
    lookup[i] = (float4)(n.x, n.y, alpha, 0.0f);
}

__kernel void build_adjustment_lookup(__constant TargetParams* params, __global const uchar* mask,
                                      __global const float2* positions, __global float* weights, int invalidIndex)
{
    const int i = get_global_id(0);
    float weight = 0.0f;
    if (i < invalidIndex) {
        const TargetParams t = *params;
        float2 p = positions[i] - t.origin;
        p = composition_rotate(p, t.rOrigin - t.origin, t.rCos, t.rSin);
        if (composition_inside(p, t.size)) {
            weight = 1.0f;
            if (mask != 0) {
                const float m = (float)mask[(uint)floor(p.y) * t.maskStride + (uint)floor(p.x)];
                weight = t.maskInvert ? 1.0f - m / 255.0f : m / 255.0f;
            }
        }
    }
    weights[i] = weight;
}

__kernel void override(__global const float4* lookup, float4 colour, __global ushort4* pixels, float intensityMaster)
{
    const int i = get_global_id(0);
    const float4 l = lookup[i];
    const float4 o = convert_float4(pixels[i]);
    if (l.x < 0.0f || o.w == 65535.0f)
        return;
    const float4 c = colour * (float4)(intensityMaster, intensityMaster, intensityMaster, l.z);
    float4 result;
    if (composition_blend(o, c, &result))
        pixels[i] = convert_ushort4_sat_rtn(result + 0.5f);
}

__kernel void composition(__global const float4* lookup, __read_only image2d_t image, __global ushort4* pixels,
                          __global uint* onstage, int onstageIndex, float2 fArgs, int4 iArgs)
{
    const sampler_t linearSampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_LINEAR;
    const sampler_t nearestSampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;
    __local uint counters[4];
    // Every counter is cleared whatever the work-group size.
    for (int k = get_local_id(0); k < 4; k += get_local_size(0))
        counters[k] = 0;
    barrier(CLK_LOCAL_MEM_FENCE);

    const int i = get_global_id(0);
    const float4 l = lookup[i];
    const float4 o = convert_float4(pixels[i]);
    if (l.x >= 0.0f && o.w != 65535.0f) {
        const int r = iArgs.w;
        const float2 target = (float2)((float)iArgs.x, (float)iArgs.y);
        const float2 imageSize = (float2)((float)get_image_width(image), (float)get_image_height(image));
        float4 in;
        if (r >= 1) {
            const float2 b = target + (float)(2 * r);
            const float2 q = floor(l.xy * b + 0.5f);
            const float side = (float)(2 * r + 1);
            const float weight = 1.0f / (side * side);
            in = (float4)(0.0f);
            for (int dx = -r; dx <= r; ++dx) {
                for (int dy = -r; dy <= r; ++dy) {
                    const float2 t = q + (float2)((float)dx, (float)dy);
                    if (t.x >= (float)r && t.y >= (float)r && t.x < b.x - (float)r && t.y < b.y - (float)r)
                        in += weight * read_imagef(image, linearSampler, ((t - (float)r) / target) * imageSize) * 65535.0f;
                }
            }
            // Transparent edges would otherwise darken the blurred colour.
            if (in.w > 0.0f)
                in.xyz *= 65535.0f / in.w;
        } else if (iArgs.z == 0) {
            in = read_imagef(image, nearestSampler, convert_int2(floor(l.xy * target))) * 65535.0f;
        } else {
            in = read_imagef(image, linearSampler, l.xy * imageSize) * 65535.0f;
        }
        in.xyz *= fArgs.y;
        in.w *= l.z * fArgs.x;
        float4 result;
        if (composition_blend(o, in, &result)) {
            const ushort4 stored = convert_ushort4_sat_rtn(result + 0.5f);
            pixels[i] = stored;
            if (stored.w != 0)
                atomic_inc(&counters[get_local_id(0) % 4]);
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (get_local_id(0) == 0 && onstageIndex >= 0 && onstageIndex < 256) {
        const uint sum = counters[0] + counters[1] + counters[2] + counters[3];
        if (sum != 0)
            atomic_add(&onstage[onstageIndex], sum);
    }
}

__kernel void composition_complete(__global ushort4* pixels, __global ushort2* calculated, uint globalIntensity,
                                   __global const uchar8* properties)
{
    const int i = get_global_id(0);
    uint4 p = convert_uint4(pixels[i]);
    if (p.w != 65535u) {
        p = (p * p.w + 32767u) / 65535u;
        p.w = 65535u;
    }
    // Gains and offsets above full stay full rather than wrapping to dark.
    if (globalIntensity != 65536u) {
        const ulong3 scaled = (convert_ulong3(p.xyz) * (ulong)globalIntensity + 32768ul) >> 16;
        p.xyz = convert_uint3(min(scaled, (ulong3)(65535ul)));
    }
    const uchar8 pr = properties[i];
    const uint flags = pr.s0;
    if (flags & APPLY_RGB_GAINS) {
        const uint3 gain = (uint3)(pr.s4, pr.s5, pr.s6);
        const uint3 offset = (uint3)(pr.s1, pr.s2, pr.s3);
        p.xyz = min((p.xyz * gain + 128u) / 255u + (offset << 8), (uint3)(65535u));
    }
    ushort2 calc = calculated[i];
    int calcChanged = 0;
    if (flags & CALCULATE_AMBER) {
        calc.x = (ushort)min(p.x, p.y);
        calcChanged = 1;
    }
    if (flags & CALCULATE_WHITE) {
        const uint white = min(min(p.x, p.y), p.z);
        calc.y = (ushort)white;
        calcChanged = 1;
        if (!(flags & WHITE_ADDITIVE))
            p.xyz -= white;
    } else if (flags & CALCULATE_INTENSITY) {
        const float intensity = ((float)p.x / 65535.0f * 0.299f + (float)p.y / 65535.0f * 0.587f
                                 + (float)p.z / 65535.0f * 0.114f) * 65535.0f;
        const uint value = convert_uint_sat(intensity);
        p.xyz = (uint3)(value);
    }
    pixels[i] = convert_ushort4(p);
    if (calcChanged)
        calculated[i] = calc;
}

__kernel void mask(__global const float* weights, float4 gain, __global ushort4* pixels)
{
    const int i = get_global_id(0);
    const float weight = weights[i];
    // Outside the adjustment the pixel is left exactly as it is.
    if (weight == 0.0f)
        return;
    float4 c = convert_float4(pixels[i]) / 65535.0f;
    c = c + (c * gain - c) * weight;
    pixels[i] = convert_ushort4_sat(c * 65535.0f);
}
