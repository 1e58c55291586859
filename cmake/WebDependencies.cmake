# Third-party libraries of the web build (Emscripten): Bullet and Recast/Detour compiled with
# emcc into PARKOUR_WEB_DEPS by scripts/web.sh, and Debian's header-only libraries linked into
# its include folder. SDL2, SDL2_ttf, libepoxy, libcurl and cpp-httplib have no place here:
# the browser gives the window, the fonts come through stb_truetype, HTTP through fetch.
set(PARKOUR_WEB_DEPS "" CACHE PATH "The web libraries built by scripts/web.sh (build-web/deps)")
if(NOT EXISTS "${PARKOUR_WEB_DEPS}/lib/libBulletCollision.a")
  message(FATAL_ERROR "PARKOUR_WEB_DEPS holds no web libraries (${PARKOUR_WEB_DEPS}): "
                      "build them with scripts/web.sh")
endif()
set(web_include "${PARKOUR_WEB_DEPS}/include")
set(web_lib "${PARKOUR_WEB_DEPS}/lib")

# The main thread is the only one: nothing to link for threads.
add_library(Threads::Threads INTERFACE IMPORTED)

add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${web_include}")

# The modules ask pkg-config for stb as on the desktop; this answers with the linked headers.
file(WRITE "${CMAKE_BINARY_DIR}/pkgconfig/stb.pc"
  "Name: stb\nDescription: stb headers\nVersion: 0\nCflags: -I${web_include}/stb\n")
set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_BINARY_DIR}/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
find_package(PkgConfig REQUIRED)

add_library(Bullet::Collision INTERFACE IMPORTED)
set_target_properties(Bullet::Collision PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${web_include}/bullet"
  INTERFACE_LINK_LIBRARIES "${web_lib}/libBulletCollision.a;${web_lib}/libLinearMath.a")
add_library(Recast::Navigation INTERFACE IMPORTED)
set_target_properties(Recast::Navigation PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${web_include}/recastnavigation"
  INTERFACE_LINK_LIBRARIES
    "${web_lib}/libDetourCrowd.a;${web_lib}/libDetour.a;${web_lib}/libRecast.a")
