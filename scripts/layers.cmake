# The folders of src/ as layered libraries. A layer sees only itself and the layers it
# links (directly or through them): its include root, in the build tree, holds links to
# those folders alone, so an include of any other folder is not found and the build stops
# there. Included by the project and by the test that shows a forbidden link refused.
#
# Before including: TAVREL_SOURCE_DIR (the repository) and TAVREL_INCLUDE_ROOTS (where the
# include roots are made).

# The feature folders stand side by side on the browser: none links another, directly or
# through a folder it links. A feature that needs a sibling's screen is handed it, as a
# function object, by the folder above them all.
set(TAVREL_FEATURE_FOLDERS print fileops viewer setup)

# Stops the configuration when `folder` may not link the folders `lowers`: each must be a
# layer declared before it, and a feature folder reaches no other feature folder.
function(tavrel_check_links folder)
    list(FIND TAVREL_FEATURE_FOLDERS ${folder} feature)
    foreach(lower ${ARGN})
        get_property(declared GLOBAL PROPERTY TAVREL_SEEN_${lower} SET)
        if(NOT declared)
            message(FATAL_ERROR "Layer ${folder} links ${lower}, which is not a layer below it: "
                                "a folder links only folders declared before it.")
        endif()
        if(feature EQUAL -1)
            continue()
        endif()
        get_property(reached GLOBAL PROPERTY TAVREL_SEEN_${lower})
        foreach(name ${reached})
            if(name STREQUAL folder OR NOT name IN_LIST TAVREL_FEATURE_FOLDERS)
                continue()
            endif()
            set(link ${name})
            if(NOT name STREQUAL lower)
                set(link "${name} through ${lower}")
            endif()
            message(FATAL_ERROR "Feature folder ${folder} links ${link}: the feature folders "
                                "stand side by side; hand it the screen it needs from app.")
        endforeach()
    endforeach()
endfunction()

# tavrel_layer(<folder> [<lower folder>...]): the library tavrel_<folder> from src/<folder>.
function(tavrel_layer folder)
    tavrel_check_links(${folder} ${ARGN})
    set(seen ${folder})
    foreach(lower ${ARGN})
        get_property(lower_seen GLOBAL PROPERTY TAVREL_SEEN_${lower})
        list(APPEND seen ${lower_seen})
    endforeach()
    list(REMOVE_DUPLICATES seen)
    set_property(GLOBAL PROPERTY TAVREL_SEEN_${folder} ${seen})

    set(root ${TAVREL_INCLUDE_ROOTS}/${folder})
    file(MAKE_DIRECTORY ${root})
    # Links left from an earlier configuration with another order go first.
    file(GLOB entries LIST_DIRECTORIES true ${root}/*)
    foreach(entry ${entries})
        get_filename_component(name ${entry} NAME)
        if(IS_SYMLINK ${entry} AND NOT name IN_LIST seen)
            file(REMOVE ${entry})
        endif()
    endforeach()
    foreach(name ${seen})
        if(NOT IS_SYMLINK ${root}/${name})
            file(CREATE_LINK ${TAVREL_SOURCE_DIR}/src/${name} ${root}/${name} SYMBOLIC)
        endif()
    endforeach()

    file(GLOB sources CONFIGURE_DEPENDS ${TAVREL_SOURCE_DIR}/src/${folder}/*.cpp)
    add_library(tavrel_${folder} STATIC ${sources})
    target_include_directories(tavrel_${folder} PUBLIC ${root})
    foreach(lower ${ARGN})
        target_link_libraries(tavrel_${folder} PUBLIC tavrel_${lower})
    endforeach()
endfunction()
