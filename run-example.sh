#!/usr/bin/env bash
# Builds zelmor and dovuredo and runs them on the bundled example refinement
# with the scripted answers of examples/zelmor-answers.txt and
# examples/dovuredo-answers.txt.  The runs work on a copy of
# examples/refinement/ in build/example/, where their outputs stay.
set -euo pipefail
cd "$(dirname "$0")"

missing=()
for tool in cmake ninja g++; do command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "Installing the build tools (cmake, ninja-build, g++)..."
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq cmake ninja-build g++
fi

echo "Building zelmor and dovuredo (2½ to 4½ minutes on 2 cores the first time; log in build/programs.log)..."
mkdir -p build
# The build tool's own progress ([done/all] and the file at hand) shows on the
# screen while the log keeps everything.
if ! cmake -S . -B build/programs -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEPT_BUILD_TESTS=OFF \
       -DZEPT_BUILD_BENCH=OFF >build/programs.log 2>&1; then
  cat build/programs.log
  exit 1
fi
cmake --build build/programs --target zelmor dovuredo 2>&1 | tee -a build/programs.log

out=build/example
rm -rf "$out"
mkdir -p "$out"
cp examples/refinement/* "$out"/
for program in zelmor dovuredo; do
  echo
  echo "================ $program (answers from examples/$program-answers.txt)"
  (cd "$out" && "../programs/programs/$program/$program" < "../../examples/$program-answers.txt")
done

echo
echo "================ The first lines of $out/zelmor.out and $out/dovuredoing_info.dat"
head -n 6 "$out/zelmor.out" | tr -d '\r'
echo
head -n 6 "$out/dovuredoing_info.dat" | tr -d '\r'

echo
echo "The outputs are in $out/:"
echo "  zelmor:   zelmor.out (the leverage table), zelmor.dat (re-weighted reflections"
echo "            for CRYSTALS), friedels.dat (the Friedel pairs)"
echo "  dovuredo: fcf.dat (Bijvoet differences), dovuredoing_info.dat (the report),"
echo "            junk.dat (the line fit), dovuredo.dat (re-weighted reflections)"
