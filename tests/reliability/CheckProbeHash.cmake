# Runs one script on moravel-probe and requires the SHA-256 checked in for its states and for
# the window's pixels after it, so that a change which moves every build the same way is caught.
#   cmake -DSCRIPT=FILE -DFOLDER=DIR -DPROBE=EXE -DWORK=DIR -DSTATES=SHA256 -DPIXELS=SHA256
#         -P CheckProbeHash.cmake
# FOLDER is where the probe reads ball.bmp; the window is dumped as a 24-bit bitmap file.
foreach(variable SCRIPT FOLDER PROBE WORK STATES PIXELS)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckProbeHash: ${variable} is not set")
    endif()
endforeach()

file(MAKE_DIRECTORY ${WORK})
file(READ ${SCRIPT} body)
file(WRITE ${WORK}/script "folder ${FOLDER}\n${body}dump window ${WORK}/window.bmp\n")
file(REMOVE ${WORK}/states ${WORK}/window.bmp)
execute_process(COMMAND ${PROBE} ${WORK}/script
    OUTPUT_FILE ${WORK}/states ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROBE} failed (${status}): ${errors}")
endif()

set(failed FALSE)
function(check file expected)
    file(SHA256 ${WORK}/${file} hash)
    if(hash STREQUAL expected)
        message("${file}: ${hash} as expected")
    else()
        message("${file}: ${hash}, expected ${expected}")
        set(failed TRUE PARENT_SCOPE)
    endif()
endfunction()
check(states ${STATES})
check(window.bmp ${PIXELS})
if(failed)
    message(FATAL_ERROR "the run gives other states or pixels than the checked-in ones; see ${WORK}")
endif()
