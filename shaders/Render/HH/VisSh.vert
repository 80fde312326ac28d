// House visibility, vertex stage: projects each point as a round splat sized from "SplatRad"; passes the window depth of the splat pushed back by the depth band, for layer 0 (r).
flat out float FrontDepth;

void main() {
    float radius;
    vec4 eye = ProjectHouseSplat(view_matrix * model_matrix, radius);
    FrontDepth = BandedWindowDepth(eye, radius);
}
