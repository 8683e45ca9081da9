# cmake -DCTL=yumbrelctl -DOUT=yumbrelctl.1 -P write_man.cmake
# Runs without a display and, in a sanitizer build, without the leak report at exit.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${CTL} --man OUTPUT_FILE ${OUT}.part RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    file(REMOVE ${OUT}.part)
    message(FATAL_ERROR "yumbrelctl --man failed: ${rc}")
endif()
file(RENAME ${OUT}.part ${OUT})
# Installed compressed, as manual pages are on Debian (no name or time in the header, so the
# same page gives the same bytes).
execute_process(COMMAND gzip -9 -n -c ${OUT} OUTPUT_FILE ${OUT}.gz.part RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    file(REMOVE ${OUT}.gz.part)
    message(FATAL_ERROR "gzip of the manual page failed: ${rc}")
endif()
file(RENAME ${OUT}.gz.part ${OUT}.gz)
