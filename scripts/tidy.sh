#!/usr/bin/env bash
# Runs clang-tidy with the root .clang-tidy on the project's C and C++ files that changed against main
# (committed on this branch, staged, or not yet staged, and new files), or on the files named, or with
# --all on every file the build compiles. A changed header is checked through one file that includes it
# (its own .cpp where it has one). Needs a build folder that has been built: the compile commands
# (compile_commands.json) and the tests' .moc files come from it. Exits non-zero on any finding.
#
#   bash scripts/tidy.sh                 # the files changed against main (QUAVIX_TIDY_BASE=other)
#   bash scripts/tidy.sh src/a.cpp ...   # these files
#   bash scripts/tidy.sh --all           # everything: about 20 minutes on two cores, so CI does not
#
# The build folder is build/, or $QUAVIX_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${QUAVIX_BUILD_DIR:-$root/build}
base=${QUAVIX_TIDY_BASE:-main}
start=$SECONDS

if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json is missing: build first (bash scripts/build.sh)" >&2
  exit 1
fi
if ! command -v clang-tidy >/dev/null; then
  echo "tidy: clang-tidy is not installed (bash scripts/install-deps.sh)" >&2
  exit 1
fi

# The sources the build compiles, relative to the root; generated files in the build folder are not ours.
mapfile -t compiled < <(python3 - "$build/compile_commands.json" "$root" <<'PY'
import json, os, sys
root = os.path.realpath(sys.argv[2])
build = os.path.realpath(os.path.dirname(sys.argv[1]))
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(build + os.sep) or not path.startswith(root + os.sep):
        continue
    rel = os.path.relpath(path, root)
    if rel not in seen:
        seen.add(rel)
        print(rel)
PY
)
declare -A isCompiled=()
for f in "${compiled[@]}"; do isCompiled[$f]=1; done

wanted=()
if [ "${1:-}" = "--all" ]; then
  wanted=("${compiled[@]}")
elif [ $# -gt 0 ]; then
  wanted=("$@")
else
  if mergeBase=$(git merge-base HEAD "$base" 2>/dev/null); then
    from="$base"
  elif mergeBase=$(git merge-base HEAD "origin/$base" 2>/dev/null); then
    from="origin/$base"
  else
    # A clone without the branch (a single-branch checkout): the last commit stands for the change.
    mergeBase=$(git rev-parse HEAD~1 2>/dev/null || git hash-object -t tree /dev/null)
    from="the last commit"
  fi
  mapfile -t wanted < <({
    git diff --name-only --diff-filter=ACMR "$mergeBase" -- '*.cpp' '*.c' '*.h'
    git ls-files --others --exclude-standard -- '*.cpp' '*.c' '*.h'
  } | sort -u)
  echo "tidy: ${#wanted[@]} C and C++ files changed against $from"
fi

# Each wanted file as a file the build compiles: a header through its own .cpp, else through the first
# compiled file that includes it by its path below src/ (or its name, for the tests' own headers).
files=()
declare -A chosen=()
for f in "${wanted[@]}"; do
  f=${f#./}
  [ -f "$f" ] || continue
  unit=""
  if [ -n "${isCompiled[$f]:-}" ]; then
    unit=$f
  elif [[ $f == *.h ]]; then
    for own in "${f%.h}.cpp" "${f%.h}.c"; do
      if [ -n "${isCompiled[$own]:-}" ]; then unit=$own; break; fi
    done
    if [ -z "$unit" ]; then
      included=${f#src/}
      [[ $f == src/* ]] || included=$(basename "$f")
      unit=$(grep -lF "\"$included\"" "${compiled[@]}" 2>/dev/null | head -n1 || true)
    fi
  fi
  if [ -z "$unit" ]; then
    echo "tidy: $f is not compiled by this build; not checked"
    continue
  fi
  if [ -z "${chosen[$unit]:-}" ]; then
    chosen[$unit]=1
    files+=("$unit")
  fi
done

if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: nothing to check"
  exit 0
fi
echo "tidy: checking ${#files[@]} files"
status=0
# clang-tidy counts on stderr the compiler warnings it does not show ("N warnings generated."): left out.
printf '%s\0' "${files[@]}" | xargs -0 -n1 -P "$(nproc)" clang-tidy -p "$build" --quiet \
  2> >(grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' >&2) || status=$?
echo "tidy: ${#files[@]} files in $((SECONDS - start)) s"
if [ $status -ne 0 ]; then
  echo "tidy: clang-tidy found problems (above)" >&2
  exit 1
fi
