# Fails when a source of the layers below the application includes the window toolkit's
# header: those layers draw into whatever window the application opened, through hooks it
# sets (render_state.h). Run by the build with -DROOT=<source root> -DSTAMP=<file to touch>.
set(_found "")
foreach(_layer model import render cd)
    file(GLOB _files ${ROOT}/${_layer}/*.h ${ROOT}/${_layer}/*.cpp)
    foreach(_file ${_files})
        file(STRINGS ${_file} _hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]GL/(free)?glut")
        if(_hits)
            list(APPEND _found ${_file})
        endif()
    endforeach()
endforeach()
if(_found)
    string(REPLACE ";" "\n  " _list "${_found}")
    message(FATAL_ERROR "The window toolkit belongs to app/; these include it:\n  ${_list}")
endif()
file(TOUCH ${STAMP})
