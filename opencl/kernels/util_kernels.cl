// The shared generators of the effect players: greyscale contours (gradient), per-pixel phase
// offsets along the pixel order (offset_style), a 256-entry colour lookup applied to a greyscale
// image (colour), a stepped colour chase over an offsets image (colour_chase) and a solid fill
// (fill_image). Every kernel runs over a 2-D range rounded up to multiples of 64 and skips the
// work items outside its image.

typedef struct {
    int type;       // 0 linear, 1 radial, 2 conical, 3 square, 6 bilinear
    int angle;      // degrees
    int curve;
    float qx;
    float qy;
    float scale;
    float diagonalWidth;
    int repeatStyle; // 0 once, 1 sawtooth, 2 triangle
    float repeatCount;
    float offset;
    int reverse;
    int looping;
    int padding[4];
} GradientParams;

typedef struct {
    int offsetStyle; // 0 none, 1 spread, 2 chaser, 3 one shot, 4 chase once
    float scale;
    int reverseDirection;
    ushort buddying;
    ushort repeat;
    uchar padding[48];
} OffsetStyleParams;

typedef struct {
    float t;
    uchar padding[60];
} ColourParams;

typedef struct {
    float t;
    int stepCount;
    float fade;
    int reverseEffect;
    uchar padding[48];
} ColourChaseParams;

typedef struct {
    float4 colour;
} FillImageParams;

__constant sampler_t util_pixelSampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

__kernel void gradient(__constant GradientParams* params, __write_only image2d_t image)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    const int width = get_image_width(image);
    const int height = get_image_height(image);
    if (x >= width || y >= height)
        return;
    const GradientParams p = *params;
    const float w = (float)width;
    const float h = (float)height;
    float f = 0.0f;
    if (p.type == 0 || p.type == 6) {
        const float X = (float)x - w / 2.0f + 0.5f;
        const float Y = -((float)y - h / 2.0f + 0.5f);
        const float v = 2.0f * (Y * p.qx - X * p.qy) / p.scale;
        f = p.type == 0 ? 0.5f - v / p.diagonalWidth / 2.0f : fabs(v / p.diagonalWidth);
    } else if (p.type == 1) {
        const float dx = (float)x - (w - 1.0f) / 2.0f;
        const float dy = (float)y - (h - 1.0f) / 2.0f;
        f = sqrt(dx * dx + dy * dy) / p.scale;
        if (p.repeatStyle == 0)
            f = min(f, 1.0f);
    } else if (p.type == 2) {
        const float X = (float)x - w / 2.0f + 0.5f;
        const float Y = (float)y - h / 2.0f + 0.5f;
        float a = fmod(degrees(atan2(Y, X)) + (float)p.angle + 360.0f, 360.0f);
        if (p.curve != 0) {
            const int bent = (int)(a - sign((float)p.curve) * (float)abs(p.curve) * sqrt(X * X + Y * Y) / p.diagonalWidth);
            a = (float)((bent + 360) % 360);
        }
        f = a / 360.0f;
    } else if (p.type == 3) {
        const float g = min(w / 2.0f, h / 2.0f);
        const float X = fabs((float)x - w / 2.0f + 0.5f);
        const float Y = fabs((float)y - h / 2.0f + 0.5f);
        if (X > w / 2.0f - h / 2.0f + Y)
            f = X < w / 2.0f - g ? 0.0f : (X - (w / 2.0f - g)) / g;
        else
            f = Y < h / 2.0f - g ? 0.0f : (Y - (h / 2.0f - g)) / g;
    }
    if ((p.type <= 3 || p.type == 6) && p.repeatStyle != 0) {
        const uint step = (uint)(f * p.repeatCount);
        f = (f - (float)step / p.repeatCount) * p.repeatCount;
        if (p.repeatStyle == 2 && (step & 1))
            f = 1.0f - f;
    }
    if (p.looping) {
        f += p.offset;
        f -= floor(f);
        if (p.reverse)
            f = 1.0f - f;
    }
    write_imagef(image, (int2)(x, y), (float4)(f));
}

__kernel void offset_style(__constant OffsetStyleParams* params, __write_only image2d_t image)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    const int width = get_image_width(image);
    const int height = get_image_height(image);
    if (x >= width || y >= height)
        return;
    const OffsetStyleParams p = *params;
    const uint i = (uint)(y * width + x);
    const uint gang = p.buddying ? p.buddying : 1u;
    uint repeat = p.repeat ? p.repeat : 1u;
    if (repeat == 1u)
        repeat = ((uint)(width * height) + gang - 1u) / gang;
    const uint b = (i / gang) % repeat;
    float offset = 0.0f;
    if (p.offsetStyle == 1 || p.offsetStyle == 2 || p.offsetStyle == 4) {
        offset = (float)b / ((float)repeat * p.scale);
        if (offset > 1.0f)
            offset -= floor(offset);
    }
    if (!p.reverseDirection)
        offset = 1.0f - offset;
    write_imagef(image, (int2)(x, y), (float4)(offset));
}

__kernel void colour(__constant ColourParams* params, __global const float4* lookup, __read_only image2d_t input,
                     __write_only image2d_t output)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= get_image_width(output) || y >= get_image_height(output))
        return;
    float f = read_imagef(input, util_pixelSampler, (int2)(x, y)).x + params->t;
    if (f > 1.0f)
        f -= floor(f);
    f = clamp(f, 0.0f, 1.0f) * 255.0f;
    const uint i = (uint)f & 255u;
    // The table is cyclic: entry 255 blends back into entry 0.
    write_imagef(output, (int2)(x, y), mix(lookup[i], lookup[(i + 1u) & 255u], f - (float)i));
}

__kernel void colour_chase(__constant ColourChaseParams* params, __global const float4* steps,
                           __read_only image2d_t offsets, __write_only image2d_t output)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= get_image_width(output) || y >= get_image_height(output))
        return;
    const ColourChaseParams p = *params;
    if (p.stepCount <= 0)
        return;
    const float o = read_imagef(offsets, util_pixelSampler, (int2)(x, y)).x;
    float u = fmod(p.t + o, 1.0f);
    if (u < 0.0f)
        u += 1.0f;
    if (p.reverseEffect)
        u = 1.0f - u;
    const float n = (float)p.stepCount;
    // A phase of a full turn is the first step again, never a step past the end.
    const int s = (int)floor(u * n) % p.stepCount;
    const float r = u * n - floor(u * n);
    const float hold = 1.0f - p.fade;
    const float k = (r > hold && p.fade > 0.0f) ? (r - hold) / p.fade : 0.0f;
    write_imagef(output, (int2)(x, y), mix(steps[s], steps[(s + 1) % p.stepCount], k));
}

__kernel void fill_image(__constant FillImageParams* params, __write_only image2d_t image)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= get_image_width(image) || y >= get_image_height(image))
        return;
    write_imagef(image, (int2)(x, y), params->colour);
}
