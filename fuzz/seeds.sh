#!/usr/bin/env bash
# Writes the seed inputs of one fuzz target into a directory, made from the
# project's own fixtures (tests/data, examples).  Usage: seeds.sh TARGET DIR
# (TARGET without its "fuzz_" prefix).  Each seed is named by its checksum,
# so that equal seeds are kept once.
set -euo pipefail
target=$1
out=$2
root="$(cd "$(dirname "$0")/.." && pwd)"
data="$root/tests/data"
mkdir -p "$out"

# A seed from standard input.
seed() {
    local tmp
    tmp=$(mktemp "$out/.seed.XXXXXX")
    cat >"$tmp"
    mv "$tmp" "$out/$(md5sum <"$tmp" | cut -c1-16)"
}

# Files as they are.
files() {
    local f
    for f in "$@"; do [[ -f $f ]] && seed <"$f"; done
    return 0
}

# The value of a count item of a publish.cif ("" when absent).
cif_item() {
    awk -v item="$2" '$1 == item { print $2; exit }' "$1" 2>/dev/null || true
}

# The publish.cif that goes with a program's input file: its neighbour, else
# the one of the small refinement example.
cif_of() {
    local cif
    cif="$(dirname "$1")/publish.cif"
    [[ -s $cif ]] || cif="$data/refinement-example/input/publish.cif"
    echo "$cif"
}

# A program's input file after a first line of the counts its publish.cif gives.
with_counts() {
    local f cif line item
    for f in $(find "$data" "$root/examples" -name "$1" -type f | sort); do
        cif=$(cif_of "$f")
        line=""
        for item in "${@:2}"; do line+="$(cif_item "$cif" "$item") "; done
        { echo "$line"; cat "$f"; } | seed
    done
}

structure_files() { find "$data" "$root/examples" -type f \( -name '*.cif' -o -name '*.ins' -o -name '*.res' \
    -o -name '*.pcr' -o -name '*.tpcr' -o -name '*.qex' \) | sort; }

case $target in
cif_file)
    files $(find "$data" "$root/examples" -name '*.cif' -type f | sort) ;;
shelx_file)
    files $(find "$data" -name '*.ins' -o -name '*.res' | sort) ;;
pcr_file)
    files $(find "$data" -name '*.pcr' -o -name '*.tpcr' | sort) ;;
qex_file | job_info | molecule_block | point_list)
    files $(find "$data" -name '*.qex' | sort) ;;
scanners)
    files $(structure_files) "$root/examples/refinement/parameters.dat" ;;
record_format)
    # Format and records of the input cases; format and written record of
    # a sample of the output cases.
    awk -F'\t' 'NR > 1 { gsub(/\|/, "\n", $3); printf "%s\n%s%c", $2, $3, 0 }' "$data/io/record_input_cases.tsv" |
        while IFS= read -r -d '' s; do printf '%s' "$s" | seed; done
    for f in record_output_cases:10 gfortran_output_cases:40; do
        awk -F'\t' -v every="${f#*:}" 'NR > 1 && NR % every == 0 { gsub(/\|/, "\n", $4); printf "%s\n%s%c", $3, $4, 0 }' \
            "$data/io/${f%:*}.tsv" | while IFS= read -r -d '' s; do printf '%s' "$s" | seed; done
    done ;;
free_record)
    # The kinds of the values and the record written for them.
    awk -F'\t' 'NR > 1 { k = $1 == "sp" ? "f" : $1 == "dp" ? "d" : $1 == "int" ? "i" : "ifda"
                 gsub(/\|/, "\n", $3); printf "%s\n%s%c", k, $3, 0 }' "$data/io/freeform_output_cases.tsv" |
        while IFS= read -r -d '' s; do printf '%s' "$s" | seed; done
    files "$root/examples/refinement/parameters.dat" ;;
jones_symbol)
    # A sample of the single operators and of the pairs, and the rotations
    # of the point groups.
    for f in symmetry_operators symmetry_elements; do
        awk -F'\t' '!/^#/ && NR % 4 == 0 { print $1 }' "$data/$f.tsv" | while IFS= read -r op; do echo "$op" | seed; done
    done
    awk -F'\t' '!/^#/ && NR % 8 == 0 { print $1 "\n" $2 }' "$data/symmetry_products.tsv" | paste -d'\n' - - |
        while IFS= read -r a && IFS= read -r b; do printf '%s\n%s\n' "$a" "$b" | seed; done
    awk -F'\t' '!/^#/ { n = split($3, r, ";"); for (i = 1; i <= n; ++i) print r[i]; printf "%c", 0 }' \
        "$data/symmetry_groups.tsv" | while IFS= read -r -d '' s; do printf '%s' "$s" | seed; done ;;
hm_symbol)
    awk -F'\t' '!/^#/ { print $3 }' "$data/symmetry_spacegroups.tsv" | while IFS= read -r s; do echo "$s" | seed; done
    awk -F'\t' '!/^#/ { print $1 }' "$data/symmetry_setting_suffixes.tsv" | while IFS= read -r s; do echo "$s" | seed; done ;;
hall_symbol)
    awk -F'\t' '!/^#/ { print $4 }' "$data/symmetry_spacegroups.tsv" | while IFS= read -r s; do echo "$s" | seed; done ;;
line_checker)
    # Each line of the structure files against a few field lists, and the
    # pattern lines of the job descriptions against theirs.
    for f in $(find "$data" -name '*.qex' | sort); do
        { grep -i '^PATT_' "$f" || true; } | cut -c8- | while IFS= read -r l; do printf '9fffff\n%s\n' "$l" | seed; done
        head -n 12 "$f" | while IFS= read -r l; do
            printf 'afff\n%s\n' "$l" | seed
            printf '(3F8.3,2X,I5)\n%s\n' "$l" | seed
        done
    done ;;
publish_cif)
    files $(find "$data" "$root/examples" -name publish.cif -type f | sort) ;;
publish_fcf)
    with_counts publish.fcf _refine_ls_number_reflns ;;
design_m)
    with_counts design.m _refine_ls_number_parameters _refine_ls_number_reflns _refine_ls_number_restraints ;;
normal0_m)
    with_counts normal0.m _refine_ls_number_parameters ;;
parameters_dat)
    with_counts parameters.dat _refine_ls_number_parameters ;;
*)
    echo "seeds.sh: no seeds for target '$target'" >&2
    exit 1 ;;
esac
