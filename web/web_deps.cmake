# The libraries of the web build, as the targets the desktop build finds: Emscripten links
# its own GL (WebGL 2), GLEW and GLUT emulation; glm is header-only and taken from the host.
# The exact reference needs CGAL's exact numbers (GMP is not in this Emscripten), the tools
# and tests a desktop GL and X: none of them is built here.
set(LAYERCD_EXACT OFF CACHE BOOL "" FORCE)
set(LAYERCD_TESTS OFF CACHE BOOL "" FORCE)
set(LAYERCD_BENCH OFF CACHE BOOL "" FORCE)

add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_options(OpenGL::GL INTERFACE
    "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2" "SHELL:-s FULL_ES3=1")
# freeglut's header over Emscripten's GLUT (web/include/GL/freeglut.h), which the render
# layer includes as well.
target_include_directories(OpenGL::GL INTERFACE ${CMAKE_CURRENT_LIST_DIR}/include)
add_library(GLEW::GLEW INTERFACE IMPORTED)
add_library(GLUT::GLUT INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# glm's headers alone, not the rest of the host's /usr/include.
find_path(LAYERCD_GLM_ROOT glm/glm.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(_glm_dir ${CMAKE_BINARY_DIR}/hostinc)
file(MAKE_DIRECTORY ${_glm_dir})
file(CREATE_LINK ${LAYERCD_GLM_ROOT}/glm ${_glm_dir}/glm SYMBOLIC)
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${_glm_dir})
