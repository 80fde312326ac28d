// Shared by every vertex shader. The loader compiles each shader file as its #version (and
// #extension) lines, then this file, then the rest of the shader file. What a program does
// not use, its linker drops.

// The host's inputs of every model-drawing pass.
uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;
uniform int WidthV;  // render-target size in pixels
uniform int HeightV;
in vec3 in_position;  // model space
in vec3 nvec;         // the normal, model space (the house's: one constant, HHNormal)
in float SplatRad;    // the splat's radius, model units
// The collision balls' share of "SplatRad" for the model being drawn (BindModel sets it).
uniform float ball_scale;

// Splat sizes: world radius = scale * SplatRad * model scale. The visibility and the
// accumulation pass of a model must draw the same discs, so each scale is given once (and once
// more in render/splat_bounds.h, whose bounds choose when a draw needs quads).
const float HOUSE_SPLAT_SCALE = 15.0;
const float ELEPH_SPLAT_SCALE = 1.5;
const float BALL_SPLAT_SCALE = 1.0;     // the collision passes' balls
const float MAX_SPLAT_FRACTION = 0.25;  // largest display splat as a share of the target size
const float MIN_SPLAT_PIXELS = 0.75;    // every ball covers at least the pixel of its centre
const float DEPTH_BAND = 1.5;  // how far behind the front surface splats still blend, in radii

// The collision passes treat a splat as a ball that the fragment stage intersects with each
// pixel's ray (SplatDepth), from its centre and radius, within the splat's square.
flat out vec3 splat_centre;   // eye space
flat out float splat_radius;  // world units

// How the host draws this model's splats (render/binding.cpp): SplatQuads 0 as points, 1 as
// instanced quads (a triangle strip of four vertices per splat). A point holds at most
// PointSizeMax pixels (the context's limit), so a splat that needs more is left out of the point
// draw and only the quad draw emits it: every splat is drawn by exactly one of the two.
uniform int SplatQuads;
uniform float PointSizeMax;
// The splat's square in window pixels: centre (xy) and half its side (z). The fragment stage
// decides coverage from it (and from the ball), never from where the GL put the point, so
// neither the point clipping rule nor the size limit shows in the picture.
flat out vec3 splat_square;
// Slack in pixels when choosing the pixels the square holds: the fragment stage, which makes the
// final choice, computes the same bounds with other rounding.
const float SQUARE_SLACK = 1e-3;

// Emits the splat at clip position clip with a square of side pixels: the pixels of that square
// inside the target, as one point or one quad. A point whose centre left the clip volume would
// be dropped by some drivers and drawn in part by others, so the point is centred on the block
// of pixels the square covers inside the target instead; a splat that covers none, lies
// outside the depth range or behind the eye is dropped here, by every driver alike.
void EmitSplat(vec4 clip, float side) {
    vec2 size = vec2(float(WidthV), float(HeightV));
    vec3 ndc = clip.xyz / clip.w;
    vec2 centre = (ndc.xy * 0.5 + 0.5) * size;
    float halfSide = 0.5 * side;
    splat_square = vec3(centre, halfSide);
    // Pixel edges of the block whose pixel centres lie in the square, cut to the target.
    vec2 lo = max(ceil(centre - halfSide - 0.5 - SQUARE_SLACK), vec2(0.0));
    vec2 hi = min(floor(centre + halfSide - 0.5 + SQUARE_SLACK) + 1.0, size);
    float pixels = max(hi.x - lo.x, hi.y - lo.y);
    bool drawn = clip.w > 0.0 && all(lessThan(lo, hi)) && abs(ndc.z) <= 1.0;
    gl_PointSize = 1.0;
    if (!drawn || (pixels > PointSizeMax) != (SplatQuads == 1)) {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);  // outside the clip volume: nothing drawn
        return;
    }
    vec2 at;
    if (SplatQuads == 1) {
        // Strip corners 0..3: (lo, lo), (hi, lo), (lo, hi), (hi, hi).
        at = vec2((gl_VertexID & 1) == 1 ? hi.x : lo.x, gl_VertexID >= 2 ? hi.y : lo.y);
    } else {
        at = 0.5 * (lo + hi);
        gl_PointSize = pixels;
    }
    gl_Position = vec4((at / size * 2.0 - 1.0) * clip.w, clip.z, clip.w);
}

// Projects the vertex as a collision ball: the splat of its square and the ball.
void ProjectSplatBall() {
    vec4 eye = view_matrix * model_matrix * vec4(in_position, 1.0);
    float radius = BALL_SPLAT_SCALE * ball_scale * SplatRad * length(model_matrix[0].xyz);
    EmitSplat(projection_matrix * eye,
              max(radius * projection_matrix[1][1] * float(HeightV) / -eye.z, 1.0));
    // World size of one pixel at this depth: a point far away still covers its own pixel.
    float pixel = 2.0 * -eye.z / min(projection_matrix[0][0] * float(WidthV),
                                     projection_matrix[1][1] * float(HeightV));
    splat_centre = eye.xyz;
    splat_radius = max(radius, MIN_SPLAT_PIXELS * pixel);
}

// Projects the vertex as a display disc of the given scale (its splat, whose square the disc
// fills). Returns the eye-space position; radius receives the world radius.
vec4 ProjectDisplaySplat(float scale, mat4 modelView, out float radius) {
    radius = scale * SplatRad * length(model_matrix[0].xyz);
    vec4 eye = modelView * vec4(in_position, 1.0);
    float diameter = radius * projection_matrix[1][1] * float(HeightV) / max(-eye.z, 1e-4);
    EmitSplat(projection_matrix * eye,
              clamp(diameter, 1.0, MAX_SPLAT_FRACTION * float(max(WidthV, HeightV))));
    return eye;
}

// The display's level of detail of a house bigger than the point budget (render/house_lod.h):
// within LodReach of the eye every point is drawn (near the elephant's anchor box, the eye's
// distance counts LOD_ANCHOR_GAIN times, plus the distance to the box); beyond, a
// point is kept when its rank in its node lies within the share (LodReach / distance)^2, and
// its splat grows with the spacing of the points kept (the node's spacing over the share's
// square root), from LOD_COVER times the node's spacing where its own radius is larger, so the
// fewer splats cover the surface as the whole cloud's do: closed where those close it. The host draws each node's first points up to its nearest distance's share, and
// the ranks spread those over the node. LodReach 0 keeps every point as it is (every other
// draw).
const float LOD_COVER = 1.5;
const float LOD_ANCHOR_GAIN = 0.5;
uniform float LodReach;
uniform vec3 LodAnchorMin;
uniform vec3 LodAnchorMax;
in vec2 LodRank;  // the point's rank in its node, the node's spacing

// The growth of a house splat of world radius radius at eye position eye, or 0 for a point
// left out.
float HouseLodGrowth(vec4 eye, float radius) {
    if (LodReach <= 0.0) return 1.0;
    vec3 world = (model_matrix * vec4(in_position, 1.0)).xyz;
    vec3 gap = max(max(LodAnchorMin - world, world - LodAnchorMax), vec3(0.0));
    float depth = max(-eye.z, 0.0);
    float distance = min(depth, LOD_ANCHOR_GAIN * depth + length(gap));
    if (distance <= LodReach) return 1.0;
    float near = LodReach / distance;
    if (LodRank.x > near * near) return 0.0;
    return max(1.0, min(1.0, LOD_COVER * LodRank.y / radius) / near);
}

// ProjectDisplaySplat of a house point at the house's splat scale, grown or left out by the
// level of detail.
vec4 ProjectHouseSplat(mat4 modelView, out float radius) {
    float own = HOUSE_SPLAT_SCALE * SplatRad * length(model_matrix[0].xyz);
    float growth = HouseLodGrowth(modelView * vec4(in_position, 1.0), own);
    vec4 eye = ProjectDisplaySplat(HOUSE_SPLAT_SCALE * growth, modelView, radius);
    if (growth == 0.0) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    return eye;
}

// The eye-space normal of an elephant splat. Splats of the far side would blend into thin
// parts (ears, trunk, tail) from behind, so a splat facing away is clipped.
vec3 CullBackFacingSplat(mat4 modelView, vec4 eye) {
    // Rotations and a uniform scale only: the upper 3x3 carries normals once renormalised.
    vec3 normal = normalize(mat3(modelView) * nvec);
    if (dot(normal, -eye.xyz) < 0.0) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    return normal;
}

// The window depth of a display splat pushed back by the depth band. It lets the
// accumulation pass keep every splat of the front surface; as a window depth it lies in
// [0, 1], so it survives the colour clamping of a later frame's front pass.
float BandedWindowDepth(vec4 eye, float radius) {
    vec4 pushed = projection_matrix * vec4(eye.xy, eye.z - DEPTH_BAND * radius, 1.0);
    return 0.5 * pushed.z / pushed.w + 0.5;
}
