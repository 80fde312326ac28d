// Peel pass 4: GL_GEQUAL keeps the farthest fragment within the sheet's thickness; blue = its depth, alpha = 1.
layout(location = 0) out vec4 out_color;
uniform sampler2D FrontLyr;  // pass 1's layer (a copy): red the near side, green 1 where covered
uniform sampler2D Counts;    // pass 3's: red the sheet's thickness

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 near = texelFetch(FrontLyr, pixel, 0);
    float thickness = texelFetch(Counts, pixel, 0).r;
    if (near.g < 0.5 || depth < near.r - DepthSlack(depth) || depth >= near.r + thickness)
        discard;
    gl_FragDepth = depth / DEPTH_RANGE;
    out_color = vec4(0.0, 0.0, depth, 1.0);
}
