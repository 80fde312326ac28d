// Shared by every fragment shader. The loader compiles each shader file as its #version (and
// #extension) lines, then this file, then the rest of the shader file. What a program does
// not use, its linker drops.
//
// Collision layers (the RGBA32F layers that the capture and peel passes write and the
// checkers read), per pixel:
//   r, b  depth slab [min(r,b), max(r,b)] along the pixel ray, in world units;
//   g     1 covered, 0 empty;
//   a     >= 1.5 marks "inside the other model", else the slab's mean facing
//         (-1 = towards the eye).
// The mark layers (RGBA8, one bit per channel, four per layer) hold MARK_BITS bits per pixel,
// bit i = a fragment lies i * MARK_STEP to (i + 1) * MARK_STEP behind the layer's near side.

const float DEPTH_RANGE = 256.0;  // gl_FragDepth = ray distance / DEPTH_RANGE
const float MARK_STEP = 0.025;    // world units of depth per bit of the mark layers
const int MARK_BITS = 128;

// Depth tolerance in world units, the one setting for every check that asks whether two
// surfaces touch.
uniform float ratio;

uniform mat4 projection_matrix;
uniform int WidthF;  // render-target size in pixels
uniform int HeightF;
flat in vec3 splat_centre;   // eye space (ProjectSplatBall)
flat in float splat_radius;  // world units
flat in vec3 splat_square;   // window pixels: centre (xy), half side (z) (EmitSplat)

// This pixel's place in the splat's square, (-1, -1) to (1, 1) from corner to corner: what a
// point sprite's coordinate would say, but taken from the splat itself, wherever and however
// large the GL drew it.
vec2 SplatSquareOffset() {
    return (gl_FragCoord.xy - splat_square.xy) / splat_square.z;
}

// Unit eye-space ray through a window position of the render target (a pixel's centre is at
// its integer coordinates plus 0.5).
vec3 RayThrough(vec2 position) {
    vec2 ndc = position / vec2(float(WidthF), float(HeightF)) * 2.0 - 1.0;
    return normalize(vec3((ndc.x + projection_matrix[2][0]) / projection_matrix[0][0],
                          (ndc.y + projection_matrix[2][1]) / projection_matrix[1][1], -1.0));
}

// Unit eye-space ray through the centre of this pixel.
vec3 PixelRay() { return RayThrough(gl_FragCoord.xy); }

// A splat is a ball: the ray meets it when it passes within the radius of the centre, and
// its depth is the ray distance of the point nearest the centre.
// Only pixels of the splat's square count, as when a point of that size was all that was drawn.
bool SplatDepth(vec3 ray, out float depth, out float closeness) {
    depth = dot(splat_centre, ray);
    vec3 offset = splat_centre - depth * ray;
    closeness = dot(offset, offset) / (splat_radius * splat_radius);
    bool inSquare = all(lessThanEqual(abs(gl_FragCoord.xy - splat_square.xy), splat_square.zz));
    return inSquare && closeness <= 1.0;
}

// Slack for depths of the same fragment computed by two programs.
float DepthSlack(float depth) { return 1e-4 + 1e-5 * abs(depth); }

// A capture's surface: the splats that lie from the kept extreme up to BLEND_WINDOW behind it
// (towards the model), `behind` measured that way.
const float BLEND_WINDOW = 0.05;
bool WithinBlendWindow(float behind, float depth) {
    return behind >= -DepthSlack(depth) && behind <= BLEND_WINDOW;
}

// A capture's sums (w*depth, w, w*extreme) as the finished layer: r = the kept extreme depth,
// b = the mean depth of the surface, g = 1, a = 0; all 0 where nothing was summed.
vec4 FinishedLayer(vec4 sums) {
    if (sums.g <= 0.0) return vec4(0.0);
    return vec4(sums.b / sums.g, 1.0, sums.r / sums.g, 0.0);
}

// The two checks of a pair of layers at one pixel. Touching: both cover and their slabs come
// within ratio, or either is marked inside the other model.
bool LayersTouch(vec4 a, vec4 b) {
    bool marked = (a.g > 0.5 && a.a >= 1.5) || (b.g > 0.5 && b.a >= 1.5);
    bool touching = a.g > 0.5 && b.g > 0.5 && min(a.r, a.b) <= max(b.r, b.b) + ratio &&
                    min(b.r, b.b) <= max(a.r, a.b) + ratio;
    return marked || touching;
}

// Overlapping: both cover, and the pair does not show the elephant wholly in front of the
// house (elephantInFront) or wholly behind it by more than ratio. Where no pixel overlaps, the
// models are apart.
bool LayersOverlap(vec4 house, vec4 eleph, bool elephantInFront) {
    if (house.g < 0.5 || eleph.g < 0.5) return false;
    if (elephantInFront) return !(max(eleph.r, eleph.b) < min(house.r, house.b) - ratio);
    return !(max(house.r, house.b) < min(eleph.r, eleph.b) - ratio);
}

// The elephant's capture layers as the fitted camera keeps them per animation frame (RG16UI:
// both depths as 65535ths of the ray distances [KeepNear, KeepNear + KeepSpan], 0 for an empty
// pixel), back in the layer encoding: r = b = depth, g = 1 where covered, a = 0.
uniform float KeepNear;
uniform float KeepSpan;
const float KEPT_STEPS = 65535.0;
vec4 KeptCaptureLayer(uvec2 kept) {
    if (kept.r == 0u) return vec4(0.0);
    vec2 share = vec2(kept) / KEPT_STEPS;
    return vec4(KeepNear + share.r * KeepSpan, 1.0, KeepNear + share.g * KeepSpan, 0.0);
}

// The elephant's two capture layers of this test: read from the kept ones (KeptFront >= 0:
// the array layer of the frame's front capture, the next one its back capture) or from the
// slots they were drawn into (ElephFront: its farthest surface, ElephBack: its nearest).
uniform sampler2D ElephFront;
uniform sampler2D ElephBack;
uniform usampler2DArray Kept;
uniform int KeptFront;
vec4 ElephantLayer(bool front, ivec2 pixel) {
    if (KeptFront >= 0) {
        return KeptCaptureLayer(texelFetch(Kept, ivec3(pixel, KeptFront + (front ? 0 : 1)), 0).rg);
    }
    return front ? texelFetch(ElephFront, pixel, 0) : texelFetch(ElephBack, pixel, 0);
}

// The ray distances of the elephant's nearest (x) and farthest (y) surface at this pixel, from
// its two capture layers (front: its farthest surface, back: its nearest); false where
// neither covers the pixel.
bool ElephantSpan(ivec2 pixel, out vec2 span) {
    vec4 farthest = ElephantLayer(true, pixel);
    vec4 nearest = ElephantLayer(false, pixel);
    span = vec2(1e30, -1e30);
    if (farthest.g < 0.5 && nearest.g < 0.5) return false;
    if (farthest.g > 0.5) span = vec2(min(farthest.r, farthest.b), max(farthest.r, farthest.b));
    if (nearest.g > 0.5) {
        span = vec2(min(span.x, min(nearest.r, nearest.b)), max(span.y, max(nearest.r, nearest.b)));
    }
    return true;
}

// The front-back test of one house ball at this pixel: it lies within ratio of the depth span
// of the elephant's two capture layers.
bool WithinElephantSpan(float depth, ivec2 pixel) {
    vec2 span;
    if (!ElephantSpan(pixel, span)) return false;
    return depth >= span.x - ratio && depth <= span.y + ratio;
}

// The checking passes write their findings as bits of an RGBA8 target: a value of n / 255
// is stored as exactly n.
vec4 CheckBits(int bits) {
    return vec4(float(bits) / 255.0, 0.0, 0.0, 1.0);
}
