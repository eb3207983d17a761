# The hardening of a Debian package build (dpkg-buildflags, with bindnow as
# hardening=+all adds it): fortified libc calls where the code is optimised,
# the strong stack protector, format checks, position independent
# executables and a read-only relocation table bound at start.
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

target_compile_options(project_warnings INTERFACE
  -fstack-protector-strong -Wformat -Werror=format-security
  # _FORTIFY_SOURCE does nothing (and warns) without optimisation, so only
  # the optimised build types get it.
  $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
target_link_options(project_warnings INTERFACE -Wl,-z,relro -Wl,-z,now)
