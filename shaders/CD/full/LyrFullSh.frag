#version 130
// CD/full/LyrFull: placeholder that writes a constant colour.
uniform int WidthF;
uniform int HeightF;

void main() {
    gl_FragData[0] = vec4(1e-6 * float(WidthF + HeightF), 0.0, 0.0, 1.0);
}
