// Shared by every vertex shader. The loader compiles each shader file as its #version (and
// #extension) lines, then this file, then the rest of the shader file. What a program does
// not use, its linker drops.

// The host's inputs of every model-drawing pass.
uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;
uniform int WidthV;  // render-target size in pixels
uniform int HeightV;
in vec3 in_position;
in vec3 nvec;
in float SplatRad;
// The collision balls' share of "SplatRad" for the model being drawn (BindModel sets it).
uniform float ball_scale;

// Splat sizes: world radius = scale * SplatRad * model scale. The visibility and the
// accumulation pass of a model must draw the same discs, so each scale is given once.
const float HOUSE_SPLAT_SCALE = 15.0;
const float ELEPH_SPLAT_SCALE = 1.5;
const float BALL_SPLAT_SCALE = 1.0;     // the collision passes' balls
const float MAX_SPLAT_FRACTION = 0.25;  // largest display splat as a share of the target size
const float MIN_SPLAT_PIXELS = 0.75;    // every ball covers at least the pixel of its centre
const float DEPTH_BAND = 1.5;  // how far behind the front surface splats still blend, in radii

// The collision passes treat a splat as a ball that the fragment stage intersects with each
// pixel's ray (SplatDepth), from its centre and radius.
flat out vec3 splat_centre;   // eye space
flat out float splat_radius;  // world units

// Projects the vertex as a collision ball: gl_Position, gl_PointSize and the ball.
void ProjectSplatBall() {
    vec4 eye = view_matrix * model_matrix * vec4(in_position, 1.0);
    float radius = BALL_SPLAT_SCALE * ball_scale * SplatRad * length(model_matrix[0].xyz);
    gl_Position = projection_matrix * eye;
    gl_PointSize = max(radius * projection_matrix[1][1] * float(HeightV) / -eye.z, 1.0);
    // World size of one pixel at this depth: a point far away still covers its own pixel.
    float pixel = 2.0 * -eye.z / min(projection_matrix[0][0] * float(WidthV),
                                     projection_matrix[1][1] * float(HeightV));
    splat_centre = eye.xyz;
    splat_radius = max(radius, MIN_SPLAT_PIXELS * pixel);
}

// Projects the vertex as a display disc of the given scale: gl_Position and gl_PointSize.
// Returns the eye-space position; radius receives the world radius.
vec4 ProjectDisplaySplat(float scale, mat4 modelView, out float radius) {
    radius = scale * SplatRad * length(model_matrix[0].xyz);
    vec4 eye = modelView * vec4(in_position, 1.0);
    gl_Position = projection_matrix * eye;
    float diameter = radius * projection_matrix[1][1] * float(HeightV) / max(-eye.z, 1e-4);
    gl_PointSize = clamp(diameter, 1.0, MAX_SPLAT_FRACTION * float(max(WidthV, HeightV)));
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
