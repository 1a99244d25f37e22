# Fails when a source under src/ includes through a relative path ("../app/x.h"), which
# would reach past its layer's include root. Run as: cmake -DSOURCE_DIR=<repo> -P <this>.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
set(found "")
foreach(source ${sources})
    file(STRINGS ${source} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][.][.]?/")
    if(hits)
        string(APPEND found "\n  ${source}: ${hits}")
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "Include folders by name, not by relative path:${found}")
endif()
