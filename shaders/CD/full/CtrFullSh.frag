#version 130
// CD/full/CtrFull: placeholder that writes a constant colour.

void main() {
    gl_FragData[0] = vec4(0.0, 0.0, 0.0, 1.0);
}
