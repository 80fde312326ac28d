#include "render/shader_source.h"

#include <cctype>
#include <cstdlib>

#include "render/render_state.h"

std::string CommonShaderPath(GLenum stage) {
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

// The argument of "#line N" names the next line N + 1 before GLSL 3.30 and N from 3.30 on.
int LineDirectiveFor(int nextLine, int version) {
    return version < 330 ? nextLine - 1 : nextLine;
}

}  // namespace

std::string JoinShaderSource(const std::string& file, const std::string& common) {
    // The header runs to the last #version or #extension line that comes before any code;
    // only blank lines and line comments may lie between them.
    size_t headerEnd = 0;
    int headerLines = 0;
    int version = 110;  // what a shader without #version is compiled as
    size_t at = 0;
    for (int line = 1; at < file.size(); ++line) {
        size_t next = file.find('\n', at);
        next = next == std::string::npos ? file.size() : next + 1;
        const std::string text = file.substr(at, next - at);
        const std::string directive = DirectiveOf(text);
        if (directive == "version" || directive == "extension") {
            if (directive == "version") {
                version = std::atoi(text.c_str() + text.find("version") + 7);
            }
            headerEnd = next;
            headerLines = line;
        } else if (!IsBlankOrLineComment(text)) {
            break;
        }
        at = next;
    }
    std::string joined = file.substr(0, headerEnd);
    if (!joined.empty() && joined.back() != '\n') joined += '\n';
    joined += "#line " + std::to_string(LineDirectiveFor(1, version)) + " 1\n";
    joined += common;
    if (!common.empty() && common.back() != '\n') joined += '\n';
    joined += "#line " + std::to_string(LineDirectiveFor(headerLines + 1, version)) + " 0\n";
    joined += file.substr(headerEnd);
    return joined;
}
