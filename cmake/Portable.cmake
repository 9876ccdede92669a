# What the installer needs at run time: only libraries every GTK 3 desktop has, by a stable soname, and
# nothing newer than GLIBC_2.34 (tests/release/check_dependencies.py is the rule, run by CTest and by
# scripts/release.sh).

# fmt and stb are compiled in: no desktop installs their shared builds, and fmt's soname changes with every
# major version. Only their headers are used; stb's implementation is compiled once, in
# skinui/render/stb_image_impl.cpp (and the tests' PNG writer in their own support file).
pkg_check_modules(FMT REQUIRED fmt)
add_library(nimbaro_fmt INTERFACE)
target_include_directories(nimbaro_fmt SYSTEM INTERFACE ${FMT_INCLUDE_DIRS})
target_compile_definitions(nimbaro_fmt INTERFACE FMT_HEADER_ONLY=1)

pkg_check_modules(STB REQUIRED stb)
add_library(nimbaro_stb INTERFACE)
target_include_directories(nimbaro_stb SYSTEM INTERFACE ${STB_INCLUDE_DIRS})

# nimbaro_portable_executable(<target>)
# Links the C++ run-time and libgcc statically (the system's GCC then does not matter) and drops libraries the
# program does not use. Built against glibc 2.36, libgcc's unwinder asks for _dl_find_object (GLIBC_2.35) and
# the C++ run-time for arc4random (GLIBC_2.36): cmake/portable/glibc_stand_ins.c defines both on older calls.
# Sanitizer builds keep the shared run-time their sanitizers expect.
function(nimbaro_portable_executable target)
  if(NIMBARO_SANITIZE OR NIMBARO_TSAN OR NIMBARO_FUZZ)
    return()
  endif()
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/portable/glibc_stand_ins.c)
endfunction()
