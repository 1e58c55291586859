# Third-party libraries, all from Debian packages (see scripts/install-deps.sh); the web
# build has its own (scripts/web.sh).
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3 CONFIG REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(SDL2 CONFIG REQUIRED)

# Bullet through CMake's own find module: the package's CONFIG file is broken on Debian.
# Collision (with its maths) is all the engine uses; Dynamics only for comparisons.
find_package(Bullet REQUIRED)
add_library(Bullet::Collision INTERFACE IMPORTED)
set_target_properties(Bullet::Collision PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIRS}"
  INTERFACE_LINK_LIBRARIES "${BULLET_COLLISION_LIBRARY};${BULLET_MATH_LIBRARY}")
add_library(Bullet::Dynamics INTERFACE IMPORTED)
set_target_properties(Bullet::Dynamics PROPERTIES
  INTERFACE_LINK_LIBRARIES "${BULLET_DYNAMICS_LIBRARY};Bullet::Collision")

if(PARKOUR_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(PARKOUR_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# Recast/Detour ship neither a CMake config nor a .pc file: find the headers and libraries.
# Polygon references stay 32-bit (no DT_POLYREF64) and query filters non-virtual, as built.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(part Recast Detour DetourCrowd DetourTileCache)
  find_library(RECAST_${part}_LIBRARY ${part} REQUIRED)
endforeach()
add_library(Recast::Navigation INTERFACE IMPORTED)
set_target_properties(Recast::Navigation PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES
    "${RECAST_DetourCrowd_LIBRARY};${RECAST_DetourTileCache_LIBRARY};${RECAST_Detour_LIBRARY};${RECAST_Recast_LIBRARY}")
