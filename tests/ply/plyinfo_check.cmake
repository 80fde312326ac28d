# Runs plyinfo --data on an RGB and an RGBA file and checks the vertex lines.
file(MAKE_DIRECTORY ${OUT})
set(_head "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\n")
string(APPEND _head "property float z\nproperty uchar red\nproperty uchar green\n")
string(APPEND _head "property uchar blue\n")
file(WRITE ${OUT}/rgb.ply "${_head}end_header\n1 2 3 10 20 30\n4 5 6 40 50 60\n")
file(WRITE ${OUT}/rgba.ply
     "${_head}property uchar alpha\nend_header\n1 2 3 10 20 30 7\n4 5 6 40 50 60 8\n")

function(check file expected)
    execute_process(COMMAND ${PLYINFO} --data ${OUT}/${file} OUTPUT_VARIABLE _out
                    RESULT_VARIABLE _result)
    string(REGEX MATCHALL "v [^\n]*" _lines "${_out}")
    if(NOT _result EQUAL 0 OR NOT "${_lines}" STREQUAL "${expected}")
        message(FATAL_ERROR "${file}: exit ${_result}, vertex lines '${_lines}', "
                            "expected '${expected}'")
    endif()
endfunction()

check(rgb.ply "v 1 2 3 0 0 0 10 20 30;v 4 5 6 0 0 0 40 50 60")
check(rgba.ply "v 1 2 3 0 0 0 10 20 30 7;v 4 5 6 0 0 0 40 50 60 8")
