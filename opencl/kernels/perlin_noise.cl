// Perlin gradient noise: a greyscale contour for the players' contours and the noise effect.
// The noise loops over t: blending the noise at t with the noise one period back makes the
// pattern repeat seamlessly after tMax.

typedef struct {
    ushort ix;
    ushort iy;
    ushort xScale;
    ushort yScale;
    ushort depth;     // octaves, at most 16
    ushort padding[3];
    float2 size;
    float frequencies[16];
    float amplitudes[16];
    float t;
    float tMax;
    int padding2[8];
} PerlinParams;

__constant uchar perlin_permutation[256] = {
    151, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 99, 37,
    3, 87, 1, 12, 14, 218, 24, 10, 197, 40, 219, 19, 223, 48, 140, 34,
    189, 162, 191, 114, 159, 62, 210, 36, 58, 152, 49, 244, 73, 74, 16, 177,
    20, 254, 66, 198, 192, 116, 41, 56, 204, 54, 101, 251, 164, 93, 86, 60,
    143, 127, 28, 115, 27, 103, 76, 249, 181, 222, 77, 108, 111, 133, 80, 78,
    147, 107, 26, 82, 43, 150, 84, 113, 130, 209, 69, 235, 52, 109, 242, 245,
    32, 137, 45, 145, 234, 138, 51, 110, 202, 193, 148, 79, 81, 179, 98, 132,
    175, 174, 134, 117, 161, 139, 38, 119, 184, 146, 23, 136, 0, 167, 157, 195,
    123, 122, 105, 211, 248, 118, 215, 213, 156, 17, 214, 187, 75, 11, 35, 144,
    141, 200, 85, 224, 169, 231, 63, 6, 31, 71, 227, 29, 226, 171, 125, 33,
    207, 9, 2, 183, 252, 165, 142, 250, 240, 228, 68, 173, 149, 241, 44, 120,
    5, 253, 129, 205, 30, 126, 243, 196, 186, 172, 160, 55, 229, 102, 59, 220,
    176, 237, 124, 100, 88, 57, 230, 247, 18, 168, 178, 255, 94, 180, 72, 154,
    92, 65, 4, 128, 8, 158, 238, 25, 185, 190, 236, 67, 22, 232, 217, 239,
    212, 182, 216, 208, 21, 135, 206, 104, 221, 188, 155, 112, 163, 106, 153, 83,
    246, 46, 121, 166, 70, 89, 39, 170, 47, 97, 203, 199, 61, 42, 64, 50,
};

__constant float3 perlin_gradients[16] = {
    (float3)(1, 1, 0),  (float3)(-1, 1, 0),  (float3)(1, -1, 0), (float3)(-1, -1, 0),
    (float3)(1, 0, 1),  (float3)(-1, 0, 1),  (float3)(1, 0, -1), (float3)(-1, 0, -1),
    (float3)(0, 1, 1),  (float3)(0, -1, 1),  (float3)(0, 1, -1), (float3)(0, -1, -1),
    (float3)(1, 1, 0),  (float3)(-1, 1, 0),  (float3)(0, -1, 1), (float3)(0, -1, -1),
};

static float perlin_fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

static float perlin_corner(int x, int y, int z, float3 offset)
{
    const int hash = perlin_permutation[(perlin_permutation[(perlin_permutation[x & 255] + y) & 255] + z) & 255];
    return dot(perlin_gradients[hash & 15], offset);
}

static float perlin_noise3(float3 p)
{
    const float3 cell = floor(p);
    const int X = (int)cell.x;
    const int Y = (int)cell.y;
    const int Z = (int)cell.z;
    const float3 f = p - cell;
    const float u = perlin_fade(f.x);
    const float v = perlin_fade(f.y);
    const float w = perlin_fade(f.z);
    const float n000 = perlin_corner(X, Y, Z, f);
    const float n100 = perlin_corner(X + 1, Y, Z, f - (float3)(1, 0, 0));
    const float n010 = perlin_corner(X, Y + 1, Z, f - (float3)(0, 1, 0));
    const float n110 = perlin_corner(X + 1, Y + 1, Z, f - (float3)(1, 1, 0));
    const float n001 = perlin_corner(X, Y, Z + 1, f - (float3)(0, 0, 1));
    const float n101 = perlin_corner(X + 1, Y, Z + 1, f - (float3)(1, 0, 1));
    const float n011 = perlin_corner(X, Y + 1, Z + 1, f - (float3)(0, 1, 1));
    const float n111 = perlin_corner(X + 1, Y + 1, Z + 1, f - (float3)(1, 1, 1));
    const float x00 = mix(n000, n100, u);
    const float x10 = mix(n010, n110, u);
    const float x01 = mix(n001, n101, u);
    const float x11 = mix(n011, n111, u);
    return mix(mix(x00, x10, v), mix(x01, x11, v), w);
}

__kernel void perlin_noise(__constant PerlinParams* params, __write_only image2d_t image)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= get_image_width(image) || y >= get_image_height(image))
        return;
    const PerlinParams p = *params;
    const float nx = (float)p.ix + (float)x * (float)p.xScale / p.size.x;
    const float ny = (float)p.iy + (float)y * (float)p.yScale / p.size.y;
    const int depth = min((int)p.depth, 16);
    float sum = 0.0f;
    for (int o = 0; o < depth; ++o) {
        const float3 q = (float3)(nx * p.frequencies[o], ny * p.frequencies[o], p.t);
        const float a = perlin_noise3(q);
        const float b = perlin_noise3(q - (float3)(0.0f, 0.0f, p.tMax));
        sum += ((p.tMax - p.t) * a + p.t * b) / p.tMax * p.amplitudes[o];
    }
    const float n = clamp((sum + 1.0f) / 2.0f, 0.0f, 1.0f);
    write_imagef(image, (int2)(x, y), (float4)(n, 0.0f, 0.0f, 1.0f));
}
