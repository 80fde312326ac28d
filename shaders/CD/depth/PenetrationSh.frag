// Penetration: the point's findings as its vertex stage made them; the blending adds the
// vectors and keeps the largest depth.
flat in vec4 penetration;
layout(location = 0) out vec4 out_penetration;

void main() { out_penetration = penetration; }
