#version 130
// Layers: r,b = depth slab [min(r,b), max(r,b)] along the pixel ray in world units, g = 1 covered / 0 empty, a >= 1.5 marks "inside the other model", else the slab's mean facing (-1 = towards the eye).
// House-only peel pass 1: the house's splats.
const float SPLAT_SCALE = 1.0;       // world radius = SPLAT_SCALE * SplatRad * model scale
const float MIN_SPLAT_PIXELS = 0.75;  // every splat covers at least the pixel of its centre

uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;
uniform int WidthV;
uniform int HeightV;
in vec3 in_position;
in float SplatRad;
flat out vec3 splat_centre;  // eye space
flat out float splat_radius; // world units

void main() {
    vec4 eye = view_matrix * model_matrix * vec4(in_position, 1.0);
    float radius = SPLAT_SCALE * SplatRad * length(model_matrix[0].xyz);
    gl_Position = projection_matrix * eye;
    gl_PointSize = max(radius * projection_matrix[1][1] * float(HeightV) / -eye.z, 1.0);
    // World size of one pixel at this depth: a point far away still covers its own pixel.
    float pixel = 2.0 * -eye.z / min(projection_matrix[0][0] * float(WidthV),
                                     projection_matrix[1][1] * float(HeightV));
    splat_centre = eye.xyz;
    splat_radius = max(radius, MIN_SPLAT_PIXELS * pixel);
}
