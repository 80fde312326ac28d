// Penetration: every near house point once, as a point on the one pixel of the penetration
// target; the fragment stage measures it against the elephant's layers at the layer pixel the
// point falls on.
flat out vec3 point_eye;    // the house point in the collision camera's eye space
flat out ivec2 point_pixel; // its pixel in the collision layers

void main() {
    vec4 eye = view_matrix * model_matrix * vec4(in_position, 1.0);
    vec4 clip = projection_matrix * eye;
    point_eye = eye.xyz;
    vec2 window = (clip.xy / clip.w * 0.5 + 0.5) * vec2(float(WidthV), float(HeightV));
    point_pixel = ivec2(floor(window));
    bool seen = clip.w > 0.0 && all(greaterThanEqual(point_pixel, ivec2(0))) &&
                all(lessThan(point_pixel, ivec2(WidthV, HeightV)));
    // The target has one pixel: its centre, or nowhere for a point the layers do not see.
    gl_Position = seen ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 2.0, 1.0);
    gl_PointSize = 1.0;
}
