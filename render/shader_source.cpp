#include "render/shader_source.h"

#include <cctype>

#include "render/render_state.h"

std::string CommonShaderPath(unsigned int stage) {
    return ShaderDataDir + ShaderRoot +
           (stage == GL_VERTEX_SHADER ? "common/vertex.glsl" : "common/fragment.glsl");
}

namespace {

// The directive name of a preprocessor line ("version" for "  #  version 130"), else "".
std::string DirectiveOf(const std::string& line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos) return "";
    size_t end = at;
    while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end]))) ++end;
    return line.substr(at, end - at);
}

bool IsBlankOrLineComment(const std::string& line) {
    const size_t at = line.find_first_not_of(" \t\r");
    return at == std::string::npos || line.compare(at, 2, "//") == 0;
}

}  // namespace

std::string ShaderVersionLine(bool es) {
    return es ? "#version 300 es\n" : "#version 330 core\n";
}

std::string ShaderPrecision(bool es) {
    // ES gives fragment floats no default precision and samplers a low one; the layers hold
    // world depths and bit fields, so everything is computed and sampled at full precision.
    if (!es) return "";
    return "precision highp float;\n"
           "precision highp int;\n"
           "precision highp sampler2D;\n"
           "precision highp sampler2DArray;\n"
           "precision highp sampler3D;\n"
           "precision highp usampler2D;\n"
           "precision highp usampler2DArray;\n";
}

std::string JoinShaderSource(const std::string& file, const std::string& common, bool es,
                             const std::string& defines) {
    // The file's header runs to its last #version or #extension line before any code; only blank
    // lines and line comments may lie between them. The version comes first, and precision
    // statements (which are code) only after every #extension line.
    size_t headerEnd = 0;
    int headerLines = 0;
    std::string header;
    size_t at = 0;
    for (int line = 1; at < file.size(); ++line) {
        size_t next = file.find('\n', at);
        next = next == std::string::npos ? file.size() : next + 1;
        const std::string text = file.substr(at, next - at);
        const std::string directive = DirectiveOf(text);
        if (directive == "extension" || directive == "version") {
            // A #version of the file's own gives way to the one above.
            if (directive == "extension") header += text;
            headerEnd = next;
            headerLines = line;
        } else if (!IsBlankOrLineComment(text)) {
            break;
        }
        at = next;
    }
    std::string joined = ShaderVersionLine(es);
    joined += header;
    if (!joined.empty() && joined.back() != '\n') joined += '\n';
    joined += ShaderPrecision(es);
    joined += defines;
    if (!defines.empty() && defines.back() != '\n') joined += '\n';
    // From GLSL 3.30 on, "#line N" names the line that follows it.
    joined += "#line 1 1\n";
    joined += common;
    if (!common.empty() && common.back() != '\n') joined += '\n';
    joined += "#line " + std::to_string(headerLines + 1) + " 0\n";
    joined += file.substr(headerEnd);
    return joined;
}
