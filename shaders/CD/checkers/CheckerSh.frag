#version 130
// CD/checkers/Checker: placeholder that writes a constant colour.
uniform float ratio;

void main() {
    gl_FragData[0] = vec4(ratio, 0.0, 0.0, 1.0);
}
