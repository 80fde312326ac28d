// Elephant peel under the fitted camera, in one pass: the nearest face behind PrevLyr. Its ray
// distance is the layer's depth (r = b), g = 1, a = -1 where the face is wound towards the eye
// (an entry into the body: faces are wound outward), else 1. The splat peels would stray from
// the surface by up to a ball's radius, sideways past the outline and in depth.
layout(location = 0) out vec4 out_color;
uniform int UseTexture;     // 1 after the first peel: PrevLyr holds the previous layer
uniform sampler2D PrevLyr;  // the elephant's previous finished layer
in vec3 eye_point;

void main() {
    float depth = length(eye_point);
    if (UseTexture == 1) {
        // Only what lies strictly behind the previous layer: every walk ends.
        vec4 previous = texelFetch(PrevLyr, ivec2(gl_FragCoord.xy), 0);
        if (previous.g < 0.5 || depth <= previous.r + DepthSlack(depth)) discard;
    }
    gl_FragDepth = depth / DEPTH_RANGE;
    out_color = vec4(depth, 1.0, depth, gl_FrontFacing ? -1.0 : 1.0);
}
