// GL errors with the driver's own words: in debug builds, where the context offers KHR_debug,
// every error message is printed on standard error the moment the call raises it. (Each
// collision test also reads glGetError once and fails on any error, in every build.)
#pragma once

void EnableDebugOutput();
