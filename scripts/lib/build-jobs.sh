# Sourced by the build scripts: how many compiler runs to start at once.
#
# A unity batch needs up to about 2.5 GB to compile (a little more with
# optimisation): run no more of them at once than memory holds, so a small
# machine slows down instead of failing. NORVELLE_BUILD_JOBS sets the number.
build_jobs() {
  local jobs available_kb by_memory
  # Several builds sharing one machine each take their own share.
  if [ -n "${NORVELLE_BUILD_JOBS:-}" ]; then
    echo "$NORVELLE_BUILD_JOBS"
    return
  fi
  jobs="$(nproc)"
  available_kb="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)"
  by_memory=$(( available_kb / (2560 * 1024) ))
  [ "$by_memory" -lt 1 ] && by_memory=1
  [ "$by_memory" -lt "$jobs" ] && jobs="$by_memory"
  echo "$jobs"
}

# One compiler run per batch of up to 32 source files instead of per file:
# most of a batch's compile time is the Qt, JSON, coroutine and table headers
# every file shares, paid once per batch (three batches of eight test files
# took 208 s, the same files in one batch 81 s).
unity_options=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=32)
