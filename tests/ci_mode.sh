# Sourced by the shell scripts of the tests and of CI: whether they run
# under CI, where nothing that a test needs may be missing.  CI counts as
# set for any non-empty value but "false" and "0" (the rule of
# tests/ci_mode.h and tests/missing_tool.cmake).
running_in_ci() {
  [[ -n "${CI:-}" && "$CI" != false && "$CI" != 0 ]]
}
