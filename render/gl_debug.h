// GL errors with the driver's own words, through KHR_debug where the context offers it. In
// debug builds every error message is printed on standard error the moment the call raises it.
// A checker (the GL-error test, a tool) may count them in any build. (Each collision test also
// reads glGetError once and fails on any error, in every build.)
#pragma once

#include <string>
#include <vector>

void EnableDebugOutput();

// From now on counts every error message of the current context (GL_DEBUG_TYPE_ERROR) and
// keeps the first 20 of them; false when the context offers no KHR_debug.
bool CountGLErrors();
// The count since CountGLErrors, and the messages kept.
int CountedGLErrors();
const std::vector<std::string>& CountedGLErrorMessages();
