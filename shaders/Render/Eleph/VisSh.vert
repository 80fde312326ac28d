#version 130
// Elephant visibility, vertex stage: projects each vertex as a round splat sized from "SplatRad" and the model scale; passes the window depth of the splat pushed back by the depth band, for layer 3 (r).
const float SPLAT_SCALE = 1.5;         // world radius = SPLAT_SCALE * SplatRad * model scale
const float DEPTH_BAND = 1.5;          // how far behind the front surface splats still blend, in splat radii
const float MAX_SPLAT_FRACTION = 0.25; // largest splat diameter as a share of the target size

uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;
uniform int WidthV;
uniform int HeightV;
in vec3 in_position;
in vec3 nvec;
in float SplatRad;
out float FrontDepth;

void main() {
    float radius = SPLAT_SCALE * SplatRad * length(model_matrix[0].xyz);
    mat4 modelView = view_matrix * model_matrix;
    vec4 eye = modelView * vec4(in_position, 1.0);
    gl_Position = projection_matrix * eye;
    // Splats of the far side would blend into thin parts (ears, trunk, tail) from behind.
    vec3 normal = normalize(mat3(modelView) * nvec);
    if (dot(normal, -eye.xyz) < 0.0) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);  // clipped away
    float diameter = radius * projection_matrix[1][1] * float(HeightV) / max(-eye.z, 1e-4);
    gl_PointSize = clamp(diameter, 1.0, MAX_SPLAT_FRACTION * float(max(WidthV, HeightV)));
    // The offset lets the accumulation pass keep every splat of the front surface. As a window
    // depth it lies in [0, 1], so it survives the colour clamping of a later frame's front pass.
    vec4 pushed = projection_matrix * vec4(eye.xy, eye.z - DEPTH_BAND * radius, 1.0);
    FrontDepth = 0.5 * pushed.z / pushed.w + 0.5;
}
