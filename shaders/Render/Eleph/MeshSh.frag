// Elephant mesh, fragment stage: the headlight-lit skin colour of the splatted elephant, written as (rgb, 1) to colour 0.
layout(location = 0) out vec4 out_color;
const vec3 SKIN_COLOR = vec3(0.86, 0.83, 0.76);
const float AMBIENT = 0.28;
const float DIFFUSE = 0.72;

in vec3 EyeNormal;

void main() {
    float len = length(EyeNormal);
    float facing = len > 1e-6 ? max(EyeNormal.z / len, 0.0) : 1.0;
    out_color = vec4(SKIN_COLOR * (AMBIENT + DIFFUSE * facing), 1.0);
}
