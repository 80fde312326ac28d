# The libraries of the web build, as the targets the desktop build finds: Emscripten links
# its own GL (WebGL 2), GLEW, GLUT emulation and threads (web workers); glm, CGAL and Boost
# are header-only and taken from the host. GMP and MPFR are not in this Emscripten: CGAL's
# exact predicates then fall back on its own multiprecision numbers, slower, as exact. The
# tools and tests need a desktop GL and X: none of them is built here.
set(LAYERCD_TESTS OFF CACHE BOOL "" FORCE)
set(LAYERCD_BENCH OFF CACHE BOOL "" FORCE)

# Every object shares the one memory of the page's threads.
add_compile_options(-pthread)
add_link_options(-pthread)

add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_options(OpenGL::GL INTERFACE
    "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2" "SHELL:-s FULL_ES3=1")
# freeglut's header over Emscripten's GLUT (web/include/GL/freeglut.h), which the render
# layer includes as well.
target_include_directories(OpenGL::GL INTERFACE ${CMAKE_CURRENT_LIST_DIR}/include)
add_library(GLEW::GLEW INTERFACE IMPORTED)
add_library(GLUT::GLUT INTERFACE IMPORTED)
# The exact worker and its four tree builders start at once: their web workers are made
# before the program starts, as a thread on the page's main thread cannot wait for one.
add_library(Threads::Threads INTERFACE IMPORTED)
target_link_options(Threads::Threads INTERFACE "SHELL:-s PTHREAD_POOL_SIZE=8")

# These header-only libraries alone, not the rest of the host's /usr/include.
set(_host_dir ${CMAKE_BINARY_DIR}/hostinc)
file(MAKE_DIRECTORY ${_host_dir})
foreach(_lib glm CGAL boost)
    find_path(_root_${_lib} ${_lib} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    file(CREATE_LINK ${_root_${_lib}}/${_lib} ${_host_dir}/${_lib} SYMBOLIC)
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${_host_dir})
add_library(CGAL::CGAL INTERFACE IMPORTED)
target_include_directories(CGAL::CGAL SYSTEM INTERFACE ${_host_dir})
target_compile_definitions(CGAL::CGAL INTERFACE CGAL_NO_GMP=1 CGAL_NO_MPFR=1)
