#!/usr/bin/env bash
# Starts a desktop test program on the X display ctest handed the test (one
# of the "displays" resources scripts/test.sh starts, so desktop tests run
# side by side, one per display). Without one, the program keeps the
# DISPLAY it was given.
if [[ ${CTEST_RESOURCE_GROUP_0_DISPLAYS:-} =~ ^id:d([0-9]+), ]]; then
  export DISPLAY=:${BASH_REMATCH[1]}
fi
exec "$@"
