// Penetration: for a house point inside the elephant (between its nearest and farthest surface
// along the point's ray), its distance to the elephant's surface as the layers sample it: the
// nearest of the surface points the two capture layers hold within that distance around the
// point's pixel (the distance along the ray bounds the search). Written as rgb = the vector
// from that surface point to the point, in world space (summed over the points: the contact
// normal, the way the elephant leaves fastest), a = the distance (the largest wins: the depth).
uniform mat4 view_matrix;
flat in vec3 point_eye;
flat in ivec2 point_pixel;
layout(location = 0) out vec4 out_penetration;

const int SEARCH_SAMPLES = 8;  // samples each way from the point's pixel, at most

void main() {
    vec2 span;
    if (!ElephantSpan(point_pixel, span)) discard;
    float depth = length(point_eye);
    if (depth <= span.x || depth >= span.y) discard;
    vec3 ray = point_eye / depth;
    // Along the ray: the nearer of the two surfaces.
    float best = min(depth - span.x, span.y - depth);
    vec3 nearest = ray * (depth - span.x < span.y - depth ? span.x : span.y);
    // Surface points farther than `best` from the point cannot be nearer: they lie beyond
    // radius pixels, a pixel being about 2 depth / (f * height) wide at the point's depth.
    float pixelSize = 2.0 * depth / (projection_matrix[1][1] * float(HeightF));
    int radius = int(ceil(best / pixelSize));
    int stride = max(1, (radius + SEARCH_SAMPLES - 1) / SEARCH_SAMPLES);
    int steps = radius / stride;
    ivec2 last = ivec2(WidthF, HeightF) - 1;
    for (int j = -steps; j <= steps; ++j) {
        for (int i = -steps; i <= steps; ++i) {
            ivec2 q = point_pixel + stride * ivec2(i, j);
            if (any(lessThan(q, ivec2(0))) || any(greaterThan(q, last))) continue;
            vec2 surface;
            if (!ElephantSpan(q, surface)) continue;
            vec3 through = RayThrough(vec2(q) + 0.5);
            vec3 a = through * surface.x;
            vec3 b = through * surface.y;
            float da = distance(point_eye, a);
            float db = distance(point_eye, b);
            if (da < best) {
                best = da;
                nearest = a;
            }
            if (db < best) {
                best = db;
                nearest = b;
            }
        }
    }
    // Eye space back to the world: the view is a rotation (and translation).
    vec3 away = transpose(mat3(view_matrix)) * (point_eye - nearest);
    out_penetration = vec4(away, best);
}
