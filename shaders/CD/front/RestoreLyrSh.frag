// A kept capture layer (KeepLyrSh.frag) back in the layer format, for whoever wants to look at
// one: depths from their steps, g = 1 and a = 0 where covered, 0 where the kept pixel is empty.
layout(location = 0) out vec4 out_color;
uniform int KeptLayer;

void main() {
    out_color = KeptCaptureLayer(texelFetch(Kept, ivec3(ivec2(gl_FragCoord.xy), KeptLayer), 0).rg);
}
