# Shared build settings and the helpers every CMakeLists.txt of the project uses.

set(KELVORA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize=vptr
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(KELVORA_SANITIZE)
  add_compile_options(${KELVORA_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

function(kelvora_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KELVORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# kelvora_add_library(<name> SOURCES ... [PUBLIC_LIBRARIES ...] [PRIVATE_LIBRARIES ...])
# A library (static unless KELVORA_SHARED_LIBRARIES is on) whose headers are included as "folder/Header.h" relative to src/.
function(kelvora_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBRARIES;PRIVATE_LIBRARIES" ${ARGN})
  if(KELVORA_SHARED_LIBRARIES)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBRARIES} PRIVATE ${ARG_PRIVATE_LIBRARIES})
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
  kelvora_set_warnings(${name})
endfunction()

# kelvora_add_test(<name> SOURCES ... [LIBRARIES ...] [TIMEOUT seconds] [ENVIRONMENT VAR=value ...])
# A Qt Test executable run by CTest under the offscreen platform, with animations off.
function(kelvora_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test kelvora_testsupport ${ARG_LIBRARIES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  kelvora_set_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVORA_ANIMATIONS=0;KELVORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};KELVORA_BUILD_DIR=${PROJECT_BINARY_DIR};${ARG_ENVIRONMENT}")
endfunction()

# kelvora_add_benchmark(<name> SOURCES ... [LIBRARIES ...]): built with the project, never run by CTest.
function(kelvora_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  kelvora_set_warnings(${name})
endfunction()
