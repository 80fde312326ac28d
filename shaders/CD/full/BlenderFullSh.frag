// Peel pass 5: per fragment of the layer (1, near, far, mark, facing, depth) into sums on two targets.
layout(location = 0) out vec4 out_color0;
layout(location = 1) out vec4 out_color1;
uniform sampler2D FrontLyr;  // passes 1 and 4's layer: red the near side, blue the far side
flat in vec3 splat_normal;

void main() {
    vec3 ray = PixelRay();
    float depth;
    float closeness;
    if (!SplatDepth(ray, depth, closeness)) discard;
    vec4 layer = texelFetch(FrontLyr, ivec2(gl_FragCoord.xy), 0);
    if (layer.g < 0.5 || depth < layer.r - DepthSlack(depth) ||
        depth > layer.b + DepthSlack(depth))
        discard;
    out_color0 = vec4(layer.r, 1.0, dot(splat_normal, ray), 0.0);
    out_color1 = vec4(layer.b, layer.g, depth, 0.0);
}
