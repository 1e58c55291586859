# Third-party libraries, all from Debian packages (see scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3 CONFIG REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

if(PARKOUR_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(PARKOUR_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
