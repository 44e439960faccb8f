# Runs one script on the Linux moravel-probe and on the Windows one (under Wine), each in a
# folder of its own, and requires the same bytes from both: standard output, standard error,
# the exit status and every file the script dumps (named relative to that folder).
#   cmake -DSCRIPT=FILE -DLINUX_PROBE=EXE -DWINDOWS_PROBE=EXE -DWORK=DIR
#         -P CompareAcrossPlatforms.cmake
# WINDOWS_PROBE is a command that runs the Windows probe under Wine.
foreach(variable SCRIPT LINUX_PROBE WINDOWS_PROBE WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CompareAcrossPlatforms: ${variable} is not set")
    endif()
endforeach()
if(NOT EXISTS ${LINUX_PROBE})
    message(FATAL_ERROR "no Linux probe at ${LINUX_PROBE}: the Release tree is built first")
endif()

file(REMOVE_RECURSE ${WORK})
foreach(platform linux windows)
    file(MAKE_DIRECTORY ${WORK}/${platform})
    string(TOUPPER ${platform} program)
    execute_process(COMMAND ${${program}_PROBE} ${SCRIPT}
        WORKING_DIRECTORY ${WORK}/${platform}
        OUTPUT_FILE ${WORK}/${platform}.out ERROR_FILE ${WORK}/${platform}.err
        RESULT_VARIABLE status)
    file(WRITE ${WORK}/${platform}.status "${status}\n")
endforeach()

set(failed FALSE)
foreach(part out err status)
    file(SHA256 ${WORK}/linux.${part} linuxHash)
    file(SHA256 ${WORK}/windows.${part} windowsHash)
    if(NOT linuxHash STREQUAL windowsHash)
        message("the ${part} differs: see ${WORK}/linux.${part} and ${WORK}/windows.${part}")
        set(failed TRUE)
    endif()
endforeach()
file(GLOB_RECURSE linuxFiles RELATIVE ${WORK}/linux ${WORK}/linux/*)
file(GLOB_RECURSE windowsFiles RELATIVE ${WORK}/windows ${WORK}/windows/*)
if(NOT linuxFiles STREQUAL windowsFiles)
    message("the dumps differ: Linux wrote ${linuxFiles}, Windows ${windowsFiles}")
    set(failed TRUE)
endif()
foreach(file ${linuxFiles})
    file(SHA256 ${WORK}/linux/${file} linuxHash)
    if(EXISTS ${WORK}/windows/${file})
        file(SHA256 ${WORK}/windows/${file} windowsHash)
        if(NOT linuxHash STREQUAL windowsHash)
            message("${file} differs")
            set(failed TRUE)
        endif()
    endif()
endforeach()
file(READ ${WORK}/linux.status status)
file(STRINGS ${WORK}/linux.out states)
list(LENGTH states count)
list(LENGTH linuxFiles dumps)
string(STRIP "${status}" status)
message("${count} lines of output, ${dumps} dumps, exit status ${status}: "
        "the same on both platforms unless said above")
if(failed)
    message(FATAL_ERROR "the Windows probe gives other bytes than the Linux one")
endif()
