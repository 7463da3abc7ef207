// Tiles: a grid of rectangles, some split at random into halves, quarters and so on; every tile
// steps through one of the colour sequences at its own random phase. The random numbers come from
// the record, so the pattern is fixed by it.

typedef struct {
    uchar sequenceCount;
    uchar stepCount;
    uchar tileWidth;
    uchar tileHeight;
    ushort xTiles;
    ushort yTiles;
    ushort tileCount;
    uchar splitCount;
    uchar padding;
    float fade;
    float t;
    int padding2[11];
} TilesParams;

static uint tiles_cantor(uint x, uint y)
{
    return (x + y) * (x + y + 1) / 2 + y;
}

__kernel void tiles(__constant TilesParams* params, __global const float4* sequenceColours,
                    __global const uint* randoms, __write_only image2d_t output)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x >= get_image_width(output) || p.y >= get_image_height(output))
        return;
    const TilesParams prm = *params;
    uint lx = (uint)p.x / prm.tileWidth;
    uint ly = (uint)p.y / prm.tileHeight;
    if (lx >= prm.xTiles || ly >= prm.yTiles) {
        write_imagef(output, p, (float4)(0.0f));
        return;
    }
    // The host checked that every unsplit tile's index lies below tileCount.
    uint index = tiles_cantor(lx, ly);
    uint r = randoms[index];
    uint w = prm.tileWidth;
    uint h = prm.tileHeight;
    int k = prm.splitCount;
    bool horizontal = k > 0 && (r % 4) >= 2;
    while (k > 0 && w > 0 && h > 0) {
        if (r % 2 != 1)
            break;
        const bool first = (r % 8) >= 4;
        if (horizontal) {
            if ((((uint)p.x % w) < w / 2) != first)
                break;
            lx += 1;
            w /= 2;
        } else {
            if ((((uint)p.y % h) < h / 2) != first)
                break;
            ly += 1;
            h /= 2;
        }
        horizontal = !horizontal;
        index = tiles_cantor(lx, ly) % prm.tileCount;
        r = randoms[index];
        --k;
    }
    const uint sequence = r % prm.sequenceCount;
    const float phase = fmod(prm.t + (float)r / 65535.0f, 1.0f);
    const float q = phase * (float)prm.stepCount;
    const uint step = min((uint)q, (uint)prm.stepCount - 1);
    const float rest = q - (float)step;
    const uint base = sequence * prm.stepCount;
    float4 colour = sequenceColours[base + step];
    if (rest < prm.fade) {
        const uint previous = step == 0 ? prm.stepCount - 1 : step - 1;
        colour = mix(sequenceColours[base + previous], colour, rest / prm.fade);
    }
    write_imagef(output, p, colour);
}
