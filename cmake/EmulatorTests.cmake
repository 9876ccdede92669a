# Tests that start the stand-in emulator's programs. The install step kills programs of those names across
# the whole process table, so two such tests must not see each other: where the machine allows it (root, as
# in CI) each runs in a PID namespace of its own and they run side by side; elsewhere they take turns under
# one lock.
execute_process(COMMAND unshare --pid --fork --mount-proc --kill-child /bin/true
                RESULT_VARIABLE pid_namespace_rc OUTPUT_QUIET ERROR_QUIET)
if(pid_namespace_rc EQUAL 0)
  set(NIMBARO_OWN_PID_NAMESPACE unshare --pid --fork --mount-proc --kill-child
      /bin/sh ${PROJECT_SOURCE_DIR}/tests/support/own_pid_namespace.sh)
  set(NIMBARO_EMULATOR_TEST_PROPERTIES "")
  message(STATUS "Emulator tests: a PID namespace each")
else()
  set(NIMBARO_OWN_PID_NAMESPACE "")
  set(NIMBARO_EMULATOR_TEST_PROPERTIES RESOURCE_LOCK emulator_processes)
  message(STATUS "Emulator tests: one at a time (no PID namespace here)")
endif()

# gtest_discover_tests for the tests of `target` that match `filter` and start emulator programs; further
# arguments are more test properties.
function(nimbaro_discover_emulator_tests target filter)
  get_property(previous TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${NIMBARO_OWN_PID_NAMESPACE})
  gtest_discover_tests(${target} TEST_FILTER "${filter}"
                       PROPERTIES LABELS integration ${NIMBARO_EMULATOR_TEST_PROPERTIES} ${ARGN} DISCOVERY_TIMEOUT 60)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR "${previous}")
endfunction()
