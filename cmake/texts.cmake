# What the build makes from facts kept once: the version header from
# project(VERSION), and each program's texts from its UTF-8 texts file.
set(TOVIX_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)

# version.h: TOVIX_VERSION, the version every program shows. Targets that
# show it link project_version.
configure_file(${PROJECT_SOURCE_DIR}/cmake/version.h.in ${TOVIX_GENERATED_DIR}/version.h @ONLY)
add_library(project_version INTERFACE)
target_include_directories(project_version INTERFACE ${TOVIX_GENERATED_DIR})

# add_texts(TARGET TEXTS_FILE NAMESPACE): tools/make_texts turns TEXTS_FILE
# (a .txt beside the CMakeLists.txt that calls this) into the header of the
# same path with .h, in the build tree, its texts as Shift-JIS byte arrays in
# NAMESPACE; TARGET compiles after it and finds it as, e.g.,
# "totalizer/texts.h". A text that Shift-JIS cannot hold stops the build
# with the file and line.
function(add_texts target texts name_space)
  file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${texts})
  string(REGEX REPLACE "\\.txt$" ".h" header ${source})
  set(output ${TOVIX_GENERATED_DIR}/${header})
  get_filename_component(output_dir ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND make_texts ${source} ${name_space} ${header} ${output}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DEPENDS make_texts ${CMAKE_CURRENT_SOURCE_DIR}/${texts}
    COMMENT "Making ${header} from ${source}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_include_directories(${target} PRIVATE ${TOVIX_GENERATED_DIR})
endfunction()
