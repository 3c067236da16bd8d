# Small helpers so every folder declares its libraries and tests the same way.

# vk_add_subfolders(): every folder beside the calling CMakeLists.txt that has a
# CMakeLists.txt of its own, in name order.
macro(vk_add_subfolders)
  file(GLOB _vk_subfolders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_vk_dir ${_vk_subfolders})
    if(EXISTS ${_vk_dir}/CMakeLists.txt)
      add_subdirectory(${_vk_dir})
    endif()
  endforeach()
endmacro()

# vk_library(<name> [QT] [DEPS <targets>...])
# Builds every .cpp of the calling folder (not subfolders) into a static library.
function(vk_library name)
  cmake_parse_arguments(A "QT" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # Nothing written yet: an empty library keeps its dependents linkable.
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Threads::Threads ${A_DEPS})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
  endif()
endfunction()

# vk_test(<name> SOURCES <files>... LIBS <targets>... [DB] [TSAN] [GUI] [LABELS <labels>...])
#   DB   - needs the private MariaDB instance the test run starts (fixture velskar_db);
#          the test gets VELSKAR_TEST_DB_* in its environment.
#   TSAN - is also built and run in the ThreadSanitizer build (label tsan).
#   GUI  - runs with QT_QPA_PLATFORM=offscreen.
#   X11  - runs on the private X server the test run starts (fixture velskar_x: Xvfb on a display
#          it picks itself, no window manager) through Qt's xcb platform: for what a window
#          manager would otherwise do, which offscreen does by itself. One such test at a time
#          (the keyboard focus and the screen saver are the server's).
#   X11WM - the same on a second private X server with a window manager (fixture velskar_xwm:
#          openbox), for what the programs must leave to one.
function(vk_test name)
  cmake_parse_arguments(A "DB;TSAN;GUI;X11;X11WM" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vk_test_support GTest::gtest GTest::gtest_main)
  set(labels ${A_LABELS})
  set(env "VELSKAR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(A_TSAN)
    list(APPEND labels tsan)
    set_property(GLOBAL APPEND PROPERTY VK_TSAN_TESTS ${name})
  endif()
  set(command ${name})
  set(fixtures)
  set(locks)
  if(A_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(A_X11 OR A_X11WM)
    # The X server's folder and fixture: without a window manager, or with one.
    set(xdir ${VK_TEST_X_DIR})
    set(xfixture velskar_x)
    if(A_X11WM)
      set(xdir ${VK_TEST_XWM_DIR})
      set(xfixture velskar_xwm)
    endif()
    list(APPEND labels x11)
    set(command bash ${PROJECT_SOURCE_DIR}/scripts/xvfb.sh exec ${xdir} $<TARGET_FILE:${name}>)
    list(APPEND fixtures ${xfixture})
    list(APPEND locks ${xfixture})
  endif()
  if(A_DB)
    list(APPEND labels db)
    list(APPEND env ${VK_TEST_DB_ENV})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${A_TIMEOUT})
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  if(A_DB)
    list(APPEND fixtures velskar_db)
    list(APPEND locks velskar_db)
  endif()
  if(fixtures)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}" RESOURCE_LOCK "${locks}")
  endif()
endfunction()

# The ThreadSanitizer build compiles only the tests marked TSAN: `cmake --build . --target tsan_tests`.
function(vk_finish_test_groups)
  get_property(tsan GLOBAL PROPERTY VK_TSAN_TESTS)
  add_custom_target(tsan_tests)
  if(tsan)
    add_dependencies(tsan_tests ${tsan})
  endif()
endfunction()
