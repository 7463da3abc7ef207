// Decoded video frames onto the device: packed 32-bit pixels or planar YUV converted to RGB,
// cropped to inclusive source margins (left, right, top, bottom) and clipped to black below the
// black level. One work item per source pixel over exactly the source size. Chroma planes of an odd
// width or height have the half size rounded up (the last column or row has a sample of its own).

// Writes the colour (0..1) at the cropped position, black below a non-zero black level.
static void img_convert_store(__write_only image2d_t output, int x, int y, int4 crop, float3 rgb, float blackLevel)
{
    if (x < crop.x || x > crop.y || y < crop.z || y > crop.w)
        return;
    if (blackLevel != 0.0f && max(max(rgb.x, rgb.y), rgb.z) < blackLevel)
        rgb = (float3)(0.0f);
    write_imagef(output, (int2)(x - crop.x, y - crop.z), (float4)(rgb, 1.0f));
}

// Coefficients: red from V, blue from U, green from U, green from V (16.16), then the full-range
// flag. Each channel is rounded once, from the exact sum: rounding the scaled luma and every
// chroma term on its own (towards zero) drifts up to three steps from the true colour.
static float3 img_convert_yuv(int luma, int u, int v, int8 c)
{
    const float y = c.s4 == 0 ? (float)(luma - 16) * 255.0f / 219.0f : (float)luma;
    const float r = y + (float)(c.s0 * (v - 128)) / 65536.0f;
    const float g = y - (float)(c.s2 * (u - 128)) / 65536.0f - (float)(c.s3 * (v - 128)) / 65536.0f;
    const float b = y + (float)(c.s1 * (u - 128)) / 65536.0f;
    return clamp(rint((float3)(r, g, b)), 0.0f, 255.0f) / 255.0f;
}

__kernel void crop_from_buffer(__global const uchar4* buffer, int4 crop, float blackLevel, __write_only image2d_t output)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    const uchar4 bgra = buffer[y * (int)get_global_size(0) + x];
    img_convert_store(output, x, y, crop, (float3)(bgra.z, bgra.y, bgra.x) / 255.0f, blackLevel);
}

__kernel void yuv420_to_rgb(__global const uchar* lumaPlane, __global const uchar* uPlane, __global const uchar* vPlane,
                            int4 crop, int8 coefficients, float blackLevel, __write_only image2d_t output)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    const int w = (int)get_global_size(0);
    const int chroma = (y / 2) * ((w + 1) / 2) + x / 2;
    img_convert_store(output, x, y, crop,
                      img_convert_yuv(lumaPlane[y * w + x], uPlane[chroma], vPlane[chroma], coefficients), blackLevel);
}

__kernel void yuv422_to_rgb(__global const uchar* lumaPlane, __global const uchar* uPlane, __global const uchar* vPlane,
                            int4 crop, int8 coefficients, float blackLevel, __write_only image2d_t output)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    const int w = (int)get_global_size(0);
    const int chroma = y * ((w + 1) / 2) + x / 2;
    img_convert_store(output, x, y, crop,
                      img_convert_yuv(lumaPlane[y * w + x], uPlane[chroma], vPlane[chroma], coefficients), blackLevel);
}

__kernel void yuv444_to_rgb(__global const uchar* lumaPlane, __global const uchar* uPlane, __global const uchar* vPlane,
                            int4 crop, int8 coefficients, float blackLevel, __write_only image2d_t output)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    const int i = y * (int)get_global_size(0) + x;
    img_convert_store(output, x, y, crop, img_convert_yuv(lumaPlane[i], uPlane[i], vPlane[i], coefficients), blackLevel);
}
