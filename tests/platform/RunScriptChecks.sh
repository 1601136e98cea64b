# Sourced by the tests of scripts/run's pieces: check WHAT CONDITION... runs the condition and
# reports WHAT when it fails; checks_done prints the count as the other tests do and ends the test
# with its result.
failed=0
check() {
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what" >&2
    failed=1
  fi
}
checks_done() {
  if [ "$failed" = 0 ]; then
    echo "1 passed, 0 failed"
  else
    echo "0 passed, 1 failed"
  fi
  exit "$failed"
}
