# Compresses IN into OUT as Debian wants it: gzip -9n, no name, no time.
# usage: cmake -DIN=FILE -DOUT=FILE.gz -P gzip.cmake
# Not every generator makes an output's folder before its command runs.
get_filename_component(folder ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND gzip -9n -c ${IN} OUTPUT_FILE ${OUT}.new RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT}.new)
  message(FATAL_ERROR "gzip -9n ${IN} failed: ${failed}")
endif()
file(RENAME ${OUT}.new ${OUT})
