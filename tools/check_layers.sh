#!/usr/bin/env bash
# Checks every include of the product's folders against the layer table of docs/architecture.md.
# Usage: tools/check_layers.sh [SOURCE_DIR]; prints each include outside the table, each folder of
# sources without a row and each row without sources, and exits 1.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
table=$root/docs/architecture.md
[ -f "$table" ] || { echo "check_layers: no $table" >&2; exit 2; }

declare -A allowed host_ok named reserved
# Rows of the table: | `folder/` | library | may include |. A host header that a row names
# (`<dlfcn.h>`) is that row's alone: "host headers" in another row does not cover it.
while IFS='|' read -r _ folder _ may _; do
  folder=$(echo "$folder" | tr -d '` ')
  [[ $folder == */ ]] || continue
  folder=${folder%/}
  allowed[$folder]=" $folder $(echo "$may" | grep -o '`[^`<]*/`' | tr -d '`' | sed 's#/$##' | tr '\n' ' ')"
  host_ok[$folder]=0
  case $may in *"host headers"*) host_ok[$folder]=1 ;; esac
  named[$folder]=" "
  for header in $(echo "$may" | grep -o '`<[^`>]*>`' | tr -d '`<>'); do
    named[$folder]+="$header "
    reserved[$header]+="$folder/ "
  done
done < <(sed -n '/^## Layers and libraries/,/^## /p' "$table" | grep '^| `')
[ ${#allowed[@]} -gt 0 ] || { echo "check_layers: the table in $table has no rows" >&2; exit 2; }

faults=0
cd "$root" || exit 2
# The product's folders: every folder under system/, app/, launcher/, sim/, controls/, tray/ and tools/
# with sources.
while read -r dir; do
  if [ -z "${allowed[$dir]+x}" ]; then
    echo "$dir/: has sources but no row in docs/architecture.md's layer table"
    faults=$((faults + 1))
    continue
  fi
  for file in "$dir"/*.cpp "$dir"/*.h; do
    [ -f "$file" ] || continue
    while IFS=: read -r line include; do
      case $include in
        *'#include "'*)
          target=$(echo "$include" | sed 's/.*#include "\(.*\)".*/\1/')
          target_dir=$(dirname "$target")
          case "${allowed[$dir]}" in *" $target_dir "*) ;; *)
            echo "$file:$line: includes $target ($target_dir/ is not for $dir/)"
            faults=$((faults + 1)) ;;
          esac ;;
        *'#include <'*)
          target=$(echo "$include" | sed 's/.*#include <\(.*\)>.*/\1/')
          if [[ ${named[$dir]} == *" $target "* ]]; then
            :
          elif [ -n "${reserved[$target]+x}" ]; then
            echo "$file:$line: includes <$target>, which only ${reserved[$target]% } may"
            faults=$((faults + 1))
          # The C++ standard library's headers have neither an extension nor a folder.
          elif [[ $target == */* || $target == *.* ]] && [ "${host_ok[$dir]}" != 1 ]; then
            echo "$file:$line: includes the host header <$target>, which only the folders whose row says so may"
            faults=$((faults + 1))
          fi ;;
      esac
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
  done
done < <(find system app launcher sim controls tray tools -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%h\n' | sort -u)

# A row for a folder that has no sources is left over from a move.
for dir in "${!allowed[@]}"; do
  if ! compgen -G "$dir/*.cpp" > /dev/null && ! compgen -G "$dir/*.h" > /dev/null; then
    echo "$dir/: has a row in docs/architecture.md's layer table but no sources"
    faults=$((faults + 1))
  fi
done

if [ $faults -gt 0 ]; then
  echo "check_layers: $faults fault(s) against the layer table"
  exit 1
fi
echo "check_layers: every include follows the layer table"
