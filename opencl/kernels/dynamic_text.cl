// Dynamic text: a coverage bitmap (one byte per pixel) rendered by the program, scrolled through
// the output window, aligned, turned for vertical text, flipped, mirrored and coloured. One pass of
// a scroll (the whole part of t counts the passes) starts and ends with a blank window: the text
// enters at one edge and leaves at the other. The program's own preview samples the same bitmap
// with the same steps, so both show the same picture.

typedef struct {
    int bufferWidth;
    int bufferHeight;
    float t;
    int fillBackground;
    float4 backgroundColour;
    float4 textColour;
    uchar scroll; // 0 left, 1 right, 2 down, 3 up, 4 static
    uchar seamless;
    uchar alignment; // 0 left, 1 centre, 2 right
    uchar orientation; // 0 horizontal, 1 vertical
    uchar flip;
    uchar mirror;
    ushort blendWidth;
    int baselineOffset;
    int padding;
} DynamicTextParams;

// The fade factor of the window position p (of size n) within blendWidth of either edge; 1 elsewhere.
static float dynamic_text_edge(int p, int n, int blendWidth)
{
    int e = 0;
    if (p < blendWidth && p < n / 2)
        e = p + 1;
    else if (n - p - 1 < blendWidth && p >= n / 2)
        e = n - p;
    return e ? (float)e / (float)(blendWidth + 1) : 1.0f;
}

__kernel void dynamic_text(__constant DynamicTextParams* params, __global const uchar* bitmap, __write_only image2d_t output)
{
    const int X = get_global_id(0);
    const int Y = get_global_id(1);
    const int W = get_image_width(output);
    const int H = get_image_height(output);
    if (X >= W || Y >= H)
        return;

    const int B = params->bufferWidth;
    const int Bh = params->bufferHeight;
    float f = params->t;
    const uint passes = (uint)f;
    f -= (float)passes;

    long x = X;
    long y = Y;
    long xMax = W;
    long yMax = H;
    int direction = params->scroll;
    if (params->orientation == 1) {
        x = H - Y;
        y = X;
        xMax = H;
        yMax = W;
        // Turned a quarter: left becomes up, right down, down left, up right.
        const int turned[5] = {3, 2, 0, 1, 4};
        direction = direction <= 4 ? turned[direction] : direction;
    }

    const int seamless = params->seamless != 0;
    bool aligned = false;
    switch (direction) {
    case 0:
        if (seamless)
            f += (float)passes;
        x += (long)(f * (float)(B + xMax));
        x -= xMax;
        if (seamless && x >= 0 && B > 0)
            x %= B;
        y += params->baselineOffset;
        break;
    case 1:
        x += (long)((1.0f - f) * (float)(B + xMax));
        x -= xMax;
        if (seamless) {
            x -= (long)passes * (B + xMax);
            if (x < 0)
                x = B - ((-(x + 1)) % (B + 1));
        }
        y += params->baselineOffset;
        break;
    case 2:
        y += (long)((1.0f - f) * (float)(Bh + yMax));
        y -= yMax;
        if (seamless) {
            y -= (long)passes * (Bh + yMax);
            if (y < 0)
                y = Bh - ((-(y + 1)) % (Bh + 1));
        }
        aligned = true;
        break;
    case 3:
        if (seamless)
            f += (float)passes;
        y += (long)(f * (float)(Bh + yMax));
        y -= yMax;
        if (seamless && y >= 0 && Bh > 0)
            y %= Bh;
        aligned = true;
        break;
    default:
        aligned = true;
        y += params->baselineOffset;
        break;
    }
    if (aligned) {
        if (params->alignment == 1)
            x += (B - xMax) / 2;
        else if (params->alignment == 2)
            x += B - xMax;
    }

    float4 colour = params->backgroundColour;
    if (x >= 0 && y >= 0 && x < B && y < Bh) {
        if (params->mirror)
            x = B - x - 1;
        if (params->flip)
            y = Bh - y - 1;
        float a = (float)bitmap[y * B + x] / 255.0f;
        // The edge fade follows the direction as set, in window coordinates.
        const int blendWidth = params->blendWidth;
        if (blendWidth > 0) {
            if (params->scroll == 0 || params->scroll == 1)
                a *= dynamic_text_edge(X, W, blendWidth);
            else if (params->scroll == 2 || params->scroll == 3)
                a *= dynamic_text_edge(Y, H, blendWidth);
        }
        colour = mix(params->backgroundColour, params->textColour, a);
    }
    write_imagef(output, (int2)(X, Y), colour);
}
