// Entry points of the effect players that draw with this source. Each one fills its player's
// output image with one colour; the players that drive these kernels bring their own generators.

__kernel void particles(__write_only image2d_t output, float4 colour)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x < get_image_width(output) && p.y < get_image_height(output))
        write_imagef(output, p, colour);
}

__kernel void render_particles(__write_only image2d_t output, float4 colour)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x < get_image_width(output) && p.y < get_image_height(output))
        write_imagef(output, p, colour);
}

__kernel void compose_particles(__write_only image2d_t output, float4 colour)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x < get_image_width(output) && p.y < get_image_height(output))
        write_imagef(output, p, colour);
}
