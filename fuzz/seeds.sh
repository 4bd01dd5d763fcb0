#!/usr/bin/env bash
# Writes the seed inputs of one fuzz target into a directory, made from the
# project's own fixtures (tests/data, examples).  Usage: seeds.sh TARGET DIR
# (TARGET without its "fuzz_" prefix).
set -euo pipefail
target=$1
out=$2
root="$(cd "$(dirname "$0")/.." && pwd)"
data="$root/tests/data"
mkdir -p "$out"

# A seed from standard input, named NAME.
seed() { cat >"$out/$1"; }

# Files as they are, named by their path in the project.
files() {
    local f
    for f in "$@"; do [[ -f $f ]] && cp "$f" "$out/$(realpath --relative-to="$root" "$f" | tr / _)"; done
    return 0
}

# Seeds written by an awk program (its arguments follow PREFIX), which calls
# put(text) for each; they are named PREFIX-1, PREFIX-2, ...
awk_seeds() {
    local prefix=$1
    shift
    awk -v out="$out" -v prefix="$prefix" "$@"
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
        { echo "$line"; cat "$f"; } | seed "$(realpath --relative-to="$root" "$f" | tr / _)"
    done
}

structure_files() { find "$data" "$root/examples" -type f \( -name '*.cif' -o -name '*.ins' -o -name '*.res' \
    -o -name '*.pcr' -o -name '*.tpcr' -o -name '*.qex' \) | sort; }

# The function of the awk programs that writes one seed.
put='function put(text) { f = out "/" prefix "-" ++n; printf "%s", text > f; close(f) }'

case $target in
cif_file)
    files $(find "$data" "$root/examples" -name '*.cif' -type f | sort) ;;
shelx_file)
    files $(find "$data" -name '*.ins' -o -name '*.res' | sort)
    # Values about the boundaries of the fixed-value convention, as
    # coordinates, occupancies (also of PART), Uiso and the six U.
    printf '%s\n' "CELL 0.71 5 6 7 90 100 90" "SFAC C" "FVAR 1.0 0.6" "PART 1 10.0" \
        "C1 1 10.0 -10.0 -14.99 10.0 -10.0" "PART 0" "C2 1 9.99 -15.0 19.999 -10.001 20.0" \
        "C3 1 0.1 0.2 0.3 11 10.0 -10.0 14.999 =" "  -15.001 -19.99 -20.0" "C4 1 0.1 0.2 0.3 10.0 -1.2" | seed fixed-1
    # Numbers that are none, and a plus sign, in instructions and atoms.
    printf '%s\n' "CELL 0.71073 +4.0 5 6 90 90 90" "ZERR 4 0.001 1..2 0.003 0 0.01e 0" "SFAC C 2.3.1 20.84" \
        "UNIT 4 8." "FVAR 1.0 0.5.." "PART 1 11." "C1 1 0.1 0.2 1.2.3 11 0.02" "C2 1 0.1 0.2 0.3 11 0.02 0.01 =" \
        "  0.02 0.03 0 0 0.1e-" | seed malformed-1
    # Infinities, NaN, numbers beyond single precision and an s.u., in
    # instructions and atoms; a free variable whose products leave single
    # precision.
    printf '%s\n' "CELL 1e39 5 6 7 90 100 90" "ZERR 4 0.001 NaN 0.003 0 0 0" "SFAC C 2.31 inf" "UNIT 3.5e38" \
        "FVAR 1.0 1e38 -Infinity" "PART 1 -1e39" "C1 1 0.1 0.2345(3) 0.3 25.0 0.02" "C2 1 0.1 0.2 nan 11 1e308" \
        "C3 1 0.1 0.2 0.3 -25 0.01 0.01 =" "  0.02 0.03 0 INF" | seed beyond-1 ;;
pcr_file)
    files $(find "$data" -name '*.pcr' -o -name '*.tpcr' | sort) ;;
qex_file | job_info | molecule_block | point_list)
    files $(find "$data" -name '*.qex' | sort)
    # Infinities, NaN and numbers beyond single precision in the keywords,
    # a pattern line, atoms, molecule blocks, free atoms and a frame.
    printf '%s\n' "TITLE beyond" "PATT_1 XRAY_2THE 1.54 1e39 0.5 10 nan" "cell 5 5 5(1) 90 90 1e40" "spgr P 1" \
        "wave 1.5406 inf" "rngsl 0.05 -Infinity" "trans 1 0 0 0 1 0 0 0 1 0 -1e40 0" "ATOM C1 C 0.1 NaN 0.3 0.5 1" \
        "U_ij 1e308 0.02 0.03 0 0 0" "ATOM C2 C 0.1 0.2 0.3 3.5e38 -1e39" "MOLE 2 water F" "O1 O 0.1 0.2 0.3" \
        "H1 H 0.15 1e39 inf" "XYZ_FRAME 0,0,1 1,0,0 0.5,nan,0.5" "MOLEX 1 ion F" "0.5 0.5 nan 0 0 90 E TLS" \
        "0 0 0 0 0 0" "Na1 Na 0 0 0" "ATOM 2" "Fe1 Fe 0.1 0.2 0.3" "O1 O 0.4 0.5 0.6 -INF" "end" | seed beyond-1 ;;
scanners)
    files $(structure_files) "$root/examples/refinement/parameters.dat"
    # Words that are CIF numbers and words that look like numbers but are
    # none, with gemmi's verdicts.
    files "$data/formats/number_words_gemmi.tsv" ;;
record_format)
    # Format and records of the input cases; format and written record of
    # a sample of the output cases.
    awk_seeds in -F'\t' "$put"' NR > 1 { gsub(/\|/, "\n", $3); put($2 "\n" $3) }' "$data/io/record_input_cases.tsv"
    awk_seeds out -F'\t' "$put"' NR > 1 && NR % 10 == 0 { gsub(/\|/, "\n", $4); put($3 "\n" $4) }' \
        "$data/io/record_output_cases.tsv"
    awk_seeds gf -F'\t' "$put"' NR > 1 && NR % 40 == 0 { gsub(/\|/, "\n", $4); put($3 "\n" $4) }' \
        "$data/io/gfortran_output_cases.tsv" ;;
free_record)
    # The kinds of the values and the record written for them.
    awk_seeds free -F'\t' "$put"' NR > 1 { k = $1 == "sp" ? "f" : $1 == "dp" ? "d" : $1 == "int" ? "i" : "ifda"
                                            gsub(/\|/, "\n", $3); put(k "\n" $3) }' "$data/io/freeform_output_cases.tsv"
    files "$root/examples/refinement/parameters.dat" ;;
jones_symbol)
    # A sample of the single operators and of the pairs, and the rotations
    # of the point groups.
    awk_seeds op -F'\t' "$put"' !/^#/ && NR % 8 == 0 { put($1 "\n") }' "$data/symmetry_operators.tsv"
    awk_seeds el -F'\t' "$put"' !/^#/ && NR % 8 == 0 { put($1 "\n") }' "$data/symmetry_elements.tsv"
    awk_seeds pair -F'\t' "$put"' !/^#/ && NR % 16 == 0 { put($1 "\n" $2 "\n") }' "$data/symmetry_products.tsv"
    awk_seeds group -F'\t' "$put"' !/^#/ && NR % 4 == 0 { gsub(/;/, "\n", $3); put($3 "\n") }' "$data/symmetry_groups.tsv"
    # Generators of random settings, and whole lists with translations moved
    # by whole cells.
    awk_seeds record -F'\t' "$put"' ($1 == "generators" && NR % 3 == 0) || $1 == "list" {
                                        if (gsub(/;/, "\n", $3) < 64) put($3 "\n") }' "$data/symmetry_group_records.tsv" ;;
hm_symbol)
    awk_seeds hm -F'\t' "$put"' !/^#/ { put($3 "\n") }' "$data/symmetry_spacegroups.tsv"
    awk_seeds suffix -F'\t' "$put"' !/^#/ { put($1 "\n") }' "$data/symmetry_setting_suffixes.tsv"
    # Screw axes with underscores, with and without blanks.
    awk_seeds screw -F'\t' "$put"' !/^#/ && /_/ && NR % 4 == 0 { put($1 "\n") }' "$data/symmetry_compact_symbols.tsv" ;;
hall_symbol)
    awk_seeds hall -F'\t' "$put"' !/^#/ { put($4 "\n") }' "$data/symmetry_spacegroups.tsv"
    # Texts with default axes Hall's rules do not give, repeated generators
    # and centrings that rotations carry elsewhere.
    awk_seeds record -F'\t' "$put"' $1 == "symbol" { put($2 "\n") }' "$data/symmetry_group_records.tsv"
    # Symbols with a change of basis, as cctbx writes them.
    awk_seeds basis -F'\t' "$put"' !/^#/ && NR % 4 == 0 { put($8 "\n") }' "$data/symmetry_random_settings.tsv"
    # ... written in either case, some with no blank before the change.
    awk_seeds spelt -F'\t' "$put"' !/^#/ && NR % 4 == 0 { put($1 "\n") }' "$data/symmetry_hall_basis.tsv" ;;
change_of_basis)
    # Groups with the changes of basis of the fixtures, rows of the matrix,
    # and one with the kind "IT" and an imposed lattice; then the changes
    # found to go wrong.
    awk_seeds moved -F'\t' "$put"' !/^#/ { put($1 "\n" $2 "\n" $3 "\n") }' "$data/symmetry_transformed_groups.tsv"
    awk_seeds setting -F'\t' "$put"' !/^#/ && NR % 10 == 0 { put($2 "\n" $4 "\n" $5 "\n" (NR % 20 ? "" : "IT\nF\n")) }' \
        "$data/symmetry_setting_table.tsv"
    awk_seeds random -F'\t' "$put"' $1 == "transform" && NR % 8 == 0 { put($2 "\n" $3 "\n" $4 "\n") }' \
        "$data/symmetry_group_records.tsv"
    # A basis so skewed that its rotations, rounded, had entries of 5 x 10^5.
    printf '%s\n' "R 3 2:R" "-2 1000000 1000000 1000000 1000000 1000000 -2 -2 1e-40" "1 0 1/4" IT F | seed found-1 ;;
line_checker)
    # The pattern lines of the job descriptions against their field list,
    # and the first lines of the structure files against a few others.
    for f in $(find "$data" -name '*.qex' | sort); do
        name=$(basename "$f" .qex)
        awk_seeds "$name-patt" "$put"' toupper($0) ~ /^PATT_/ { put("9fffff\n" substr($0, 8) "\n") }' "$f"
        awk_seeds "$name" "$put"' NR <= 12 { put("afff\n" $0 "\n"); put("(3F8.3,2X,I5)\n" $0 "\n") }' "$f"
    done ;;
publish_cif)
    # The refinement summaries, and CIFs with text fields, comments, quoted
    # names and blank lines inside loops.
    files $(find "$data" "$root/examples" -name publish.cif -type f | sort) $(find "$data/formats" -name '*.cif' | sort) ;;
publish_fcf)
    with_counts publish.fcf _refine_ls_number_reflns ;;
design_m)
    with_counts design.m _refine_ls_number_parameters _refine_ls_number_reflns _refine_ls_number_restraints
    # The same files with one reflection more and one fewer than they hold.
    for f in "$out"/*; do
        awk 'NR == 1 { $2 = $2 + 1 } { print }' "$f" >"$f.more"
        awk 'NR == 1 { $2 = $2 - 1 } { print }' "$f" >"$f.fewer"
    done ;;
normal0_m)
    with_counts normal0.m _refine_ls_number_parameters ;;
parameters_dat)
    with_counts parameters.dat _refine_ls_number_parameters ;;
*)
    echo "seeds.sh: no seeds for target '$target'" >&2
    exit 1 ;;
esac
