// Penetration: every near house point once, as a one-pixel point on the pixel of its index in
// the penetration target, carrying its signed distance to the elephant's surface as the
// frame's distance volume gives it (trilinear, like a distance field) and the way out.
uniform sampler3D Volume;          // the frame's signed distances, model units, negative inside
uniform vec3 VolumeOrigin;         // model space of sample (0, 0, 0)
uniform float VolumeSpacing;       // model units between samples
uniform vec3 VolumeSize;           // samples along x, y, z
uniform mat4 ElephantFromWorld;    // the inverse of the elephant's pose
uniform mat3 ElephantToWorldTurn;  // the pose's rotation (its scale divided out)
uniform float ElephantScale;       // world units per model unit
uniform ivec2 PenetrationSize;     // the target's pixels
// With the display's camera only the points in its view count, as for the answer itself.
uniform int InViewOnly;
uniform mat4 ViewProjection;
const float OUT_OF_VIEW = -1e29;  // the alpha of a point that drew but does not count
// rgb: depth times the unit direction that carries the surface past the point (0 outside),
// a: the depth inside the elephant in world units (negative: the point's clearance).
flat out vec4 penetration;

float VolumeDistance(vec3 texcoord) { return texture(Volume, texcoord).r; }

void main() {
    vec4 world = model_matrix * vec4(in_position, 1.0);
    vec3 q = (ElephantFromWorld * world).xyz;
    vec3 s = (q - VolumeOrigin) / VolumeSpacing;
    vec3 inside = clamp(s, vec3(0.0), VolumeSize - 1.0);
    // Beyond the volume the distance grows at least as fast as the way to its box.
    float beyond = length(s - inside) * VolumeSpacing;
    vec3 texcoord = (inside + 0.5) / VolumeSize;
    float distance = VolumeDistance(texcoord) + beyond;
    float depth = -distance * ElephantScale;
    // Only a point inside needs the way out (the gradient's six fetches are most of the pass).
    vec3 away = vec3(0.0);
    if (depth > 0.0) {
        vec3 step = 1.0 / VolumeSize;
        vec3 gradient = vec3(VolumeDistance(texcoord + vec3(step.x, 0.0, 0.0)) -
                                 VolumeDistance(texcoord - vec3(step.x, 0.0, 0.0)),
                             VolumeDistance(texcoord + vec3(0.0, step.y, 0.0)) -
                                 VolumeDistance(texcoord - vec3(0.0, step.y, 0.0)),
                             VolumeDistance(texcoord + vec3(0.0, 0.0, step.z)) -
                                 VolumeDistance(texcoord - vec3(0.0, 0.0, step.z)));
        // The distance grows outwards: moving the elephant against its gradient leaves the
        // point behind fastest.
        vec3 outward = ElephantToWorldTurn * gradient;
        float length2 = dot(outward, outward);
        if (length2 > 0.0) away = -depth * outward * inversesqrt(length2);
    }
    penetration = vec4(away, depth);
    vec4 clip = ViewProjection * world;
    if (InViewOnly != 0 && any(greaterThan(abs(clip.xyz), vec3(clip.w)))) {
        penetration = vec4(0.0, 0.0, 0.0, OUT_OF_VIEW);
    }

    int pixel = gl_VertexID % (PenetrationSize.x * PenetrationSize.y);
    vec2 centre = vec2(float(pixel % PenetrationSize.x), float(pixel / PenetrationSize.x)) + 0.5;
    gl_Position = vec4(centre / vec2(PenetrationSize) * 2.0 - 1.0, 0.0, 1.0);
    gl_PointSize = 1.0;
}
