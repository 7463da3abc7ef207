// Particles: each visible particle's position, size and opacity are worked out from its age by
// integrating simple physics from birth (no history, so any frame renders for any time), then
// the particles are drawn as tinted, textured sprites over the background.

typedef struct {
    float halfRenderTargetWidth;
    float halfRenderTargetHeight;
    float renderScaleFactor;
    uint renderParticleSize;
    float4 backgroundColour;
    float3 startColour; // x above 1 marks the colour as unset
    float3 endColour;
    uint particleLifetime;
    uint numParticles;
    uint opacityPath;
    float opacityPathArg;
    float minOpacity;
    float maxOpacity;
    float birthSize;
    float deathSize;
    float sizeVariation;
    uchar additiveColour;
    uchar padding[3];
    float2 emitterPosition;
    float2 emitterRadius;
    float velocity;
    float velocityVariance;
    float direction;
    float directionVariance;
    float2 gravity;
    float resistance;
    float radialAccel;
    float radialAccelVariance;
    float tangentialAccel;
    float tangentialAccelVariance;
    float lifeOffset;
    int padding2[6];
} ParticleParams;

typedef struct {
    float random[7];
} ParticleInit;

typedef struct {
    float2 pos;
    float size;
    float opacity;
    float lifeFraction;
    ushort blockMask;
    ushort padding;
} ParticleLive;

typedef enum {
    OpacityPathConstant = 0,
    OpacityPathFadeOutLinear = 1,
    OpacityPathFadeInLinear = 2,
    OpacityPathFadeInOutLinear = 3,
    OpacityPathEaseOutQuad = 4,
    OpacityPathEaseInQuad = 5,
    OpacityPathEaseInOutQuad = 6,
    OpacityPathOscillateSine = 7,
} OpacityPath;

__constant sampler_t particle_sampler = CLK_NORMALIZED_COORDS_TRUE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_LINEAR;

static float particle_opacity(__constant ParticleParams* p, float lf)
{
    const float range = p->maxOpacity - p->minOpacity;
    const float a = p->opacityPathArg;
    const uint path = p->opacityPath;
    if (path == OpacityPathOscillateSine) {
        // The host refuses arguments below 1/65536, so the period is never 0.
        const uint cycle = max((uint)(a * 65536.0f), 1u);
        const float t = (float)(((uint)(lf * 65536.0f)) % cycle) / (float)cycle;
        return p->minOpacity + range * (0.5f - 0.5f * cos(2.0f * M_PI_F * t));
    }
    const bool quad = path >= OpacityPathEaseOutQuad && path <= OpacityPathEaseInOutQuad;
    const uint shape = quad ? path - 3 : path;
    const bool fadeOut = shape == OpacityPathFadeOutLinear || shape == OpacityPathFadeInOutLinear;
    const bool fadeIn = shape == OpacityPathFadeInLinear || shape == OpacityPathFadeInOutLinear;
    if (fadeOut && lf > 1.0f - a) {
        const float f = (1.0f - lf) / a;
        return p->minOpacity + range * (quad ? f * f : f);
    }
    if (fadeIn && lf < a) {
        const float f = lf / a;
        return p->minOpacity + range * (quad ? f * f : f);
    }
    return p->maxOpacity;
}

__kernel void particles(__constant ParticleParams* params, __global const ParticleInit* inits,
                        __global ParticleLive* live)
{
    const uint i = get_global_id(0);
    const uint n = params->numParticles;
    if (i >= n)
        return;
    const ParticleInit init = inits[i];
    const float lf = 1.0f - ((1.0f - params->lifeOffset) / (float)n + (float)i / (float)n);
    const float age = (float)(uint)(lf * (float)params->particleLifetime) / 1000.0f;

    const float speed = params->velocity + params->velocityVariance * (init.random[0] - 0.5f);
    const float angle = radians(params->direction + params->directionVariance * (init.random[1] - 0.5f));
    float2 v = speed * (float2)(cos(angle), sin(angle));
    const float radialAccel = params->radialAccel + params->radialAccelVariance * (init.random[2] - 0.5f);
    const float tangentialAccel = params->tangentialAccel + params->tangentialAccelVariance * (init.random[3] - 0.5f);

    const float dt = 0.033f;
    float2 d = (float2)(0.0f);
    for (float t = dt; t < age; t += dt) {
        const float vl = length(v);
        const float2 drag = vl > 0.0f ? -(v / vl) * vl * vl * params->resistance : (float2)(0.0f);
        float2 radial = (float2)(0.0f);
        float2 tangential = (float2)(0.0f);
        const float dl = length(d);
        if (dl > 0.0f) {
            const float2 u = d / dl;
            radial = u * radialAccel;
            tangential = (float2)(-u.y, u.x) * tangentialAccel;
        }
        v += (params->gravity + drag + radial + tangential) * dt;
        d += v * dt;
    }

    const float2 birth =
        params->emitterPosition + (float2)((init.random[4] - 0.5f) * params->emitterRadius.x,
                                           (init.random[5] - 0.5f) * params->emitterRadius.y);
    const float2 halfSize = (float2)(params->halfRenderTargetWidth, params->halfRenderTargetHeight);
    const float2 pos = (birth + d) * (halfSize / params->renderScaleFactor) + halfSize;

    const float variation = params->sizeVariation * (init.random[6] - 0.5f);
    const float birthSize = max(0.0f, params->birthSize + variation);
    const float deathSize = max(0.0f, params->deathSize + variation);
    const float size = max(3.0f, (lf * (deathSize - birthSize) + birthSize) * (float)params->renderParticleSize);

    // The 4 x 4 blocks the particle's square touches.
    const float2 block = halfSize / 2.0f;
    const int c0 = clamp((int)floor((pos.x - size / 2.0f) / block.x), 0, 3);
    const int c1 = clamp((int)floor((pos.x + size / 2.0f) / block.x), 0, 3);
    const int r0 = clamp((int)floor((pos.y - size / 2.0f) / block.y), 0, 3);
    const int r1 = clamp((int)floor((pos.y + size / 2.0f) / block.y), 0, 3);
    ushort mask = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            mask |= (ushort)(1u << (r * 4 + c));

    ParticleLive out;
    out.pos = pos;
    out.size = size;
    out.opacity = particle_opacity(params, lf);
    out.lifeFraction = lf;
    out.blockMask = mask;
    out.padding = 0;
    live[i] = out;
}

__kernel void render_particles(__constant ParticleParams* params, __global const ParticleLive* live,
                               __read_only image2d_t texture, __write_only image2d_t output)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x >= get_image_width(output) || p.y >= get_image_height(output))
        return;
    const float2 halfSize = (float2)(params->halfRenderTargetWidth, params->halfRenderTargetHeight);
    const int row = clamp((int)floor(2.0f * (float)p.y / halfSize.y), 0, 3);
    const int column = clamp((int)floor(2.0f * (float)p.x / halfSize.x), 0, 3);
    const ushort bit = (ushort)(1u << (row * 4 + column));
    const float3 start = params->startColour;
    const float3 end = params->endColour;
    const bool startSet = start.x >= 0.0f && start.x <= 1.0f;
    const bool endSet = end.x >= 0.0f && end.x <= 1.0f;
    const float2 pixel = (float2)((float)p.x, (float)p.y);

    float4 colour = params->backgroundColour;
    // The youngest first, so that older particles end on top.
    for (int i = (int)params->numParticles - 1; i >= 0; --i) {
        const ParticleLive particle = live[i];
        if (!(particle.blockMask & bit) || !(particle.size > 0.0f))
            continue;
        const float2 coord = (particle.size / 2.0f + pixel - particle.pos) / particle.size;
        if (coord.x < 0.0f || coord.x > 1.0f || coord.y < 0.0f || coord.y > 1.0f)
            continue;
        float4 sample = read_imagef(texture, particle_sampler, coord);
        if (sample.w <= 0.0f)
            continue;
        if (startSet || endSet) {
            const float3 from = startSet ? start : sample.xyz;
            const float3 to = endSet ? end : sample.xyz;
            sample.xyz = mix(from, to, particle.lifeFraction);
        }
        sample.w *= particle.opacity;
        if (colour.w <= 0.0f) {
            colour = sample;
            continue;
        }
        const float fa = sample.w;
        const float ba = colour.w;
        const float alpha = fa + ba * (1.0f - fa);
        if (alpha <= 0.0f)
            continue;
        const float3 rgb = params->additiveColour ? (sample.xyz * fa + colour.xyz * ba) / alpha
                                                  : (sample.xyz * fa + colour.xyz * ba * (1.0f - fa)) / alpha;
        colour = (float4)(rgb, alpha);
    }
    write_imagef(output, p, clamp(colour, 0.0f, 1.0f));
}

// Draws one image over another by the top image's alpha; no player launches it.
__kernel void compose_particles(__read_only image2d_t top, __read_only image2d_t bottom, __write_only image2d_t output)
{
    const int2 p = (int2)(get_global_id(0), get_global_id(1));
    if (p.x >= get_image_width(output) || p.y >= get_image_height(output))
        return;
    const float4 a = read_imagef(top, p);
    const float4 b = read_imagef(bottom, p);
    write_imagef(output, p, (float4)(mix(b.xyz, a.xyz, a.w), a.w + b.w * (1.0f - a.w)));
}
