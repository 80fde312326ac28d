// Elephant visibility, vertex stage: projects each vertex as a round splat sized from "SplatRad" and the model scale, facing splats only; passes the window depth of the splat pushed back by the depth band, for layer 3 (r).
flat out float FrontDepth;

void main() {
    mat4 modelView = view_matrix * model_matrix;
    float radius;
    vec4 eye = ProjectDisplaySplat(ELEPH_SPLAT_SCALE, modelView, radius);
    CullBackFacingSplat(modelView, eye);
    FrontDepth = BandedWindowDepth(eye, radius);
}
