# bash completion for feregtool and feregtool-sim, the same tool on the
# simulated card.
# Span, channel and value are numbers only the card knows; the keyword after
# span and channel is the one word there is to offer, then a file name after
# the keywords that read a register set or a sequence, and a word that
# begins with two dashes where the span goes asks for help, the version, a
# map, a dry run or a backup, whose file name follows it; with a map,
# --decode and --reset-set stand where the span goes. With --map MAP on the
# line, a register may be named: its names are offered where a register
# goes, NAME.FIELD after a register's name for modify, verify and wait,
# and after NAME.FIELD the names of the field's values. The tool takes
# names in any case, so a word typed in any case is offered the names as
# the map writes them, which bash puts in the word's place.
# Span and channel may be lists (1-4,9), which are free words too.
_feregtool_map_words()
{ # MAP WORD [REGISTER [FIELD]]: the map's register names, that register's
  # fields as REGISTER.FIELD, or that field's value names; those that WORD
  # begins, in any case
    [[ -r $1 && -f $1 ]] || return 0
    awk -v word="$2" -v reg="${3-}" -v field="${4-}" '
        function offer(name) {
            if (tolower(substr(name, 1, length(word))) == tolower(word))
                print name
        }
        { sub(/\r$/, ""); sub(/#.*/, "") }
        NF == 0 { next }
        $1 ~ /^\+?(0[xX])?[0-9A-Fa-f]+$/ {
            if (reg == "") offer($2)
            here = tolower($2) == tolower(reg)
            next
        }
        here && $1 ~ /\[/ {
            name = $1
            sub(/\[.*/, "", name)
            if (field == "")
                offer(reg "." name)
            else if (tolower(name) == tolower(field))
                for (i = 2; i <= NF; i++)
                    if (sub(/^[^=]*=/, "", $i)) offer($i)
        }' "$1" 2>/dev/null
}

_feregtool()
{
    COMPREPLY=()
    local word=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]-}
    local base=0 map= backup= i=1
    # The options before the span, in any order: --map FILE and --backup
    # FILE, or --map=FILE and --backup=FILE, which bash may split at the
    # '=', --dry-run and --json.
    while ((i < COMP_CWORD)); do
        case ${COMP_WORDS[i]} in
        --dry-run | --json) i=$((i + 1)) ;;
        --map)
            if [[ ${COMP_WORDS[i + 1]-} == = ]]; then
                map=${COMP_WORDS[i + 2]-} i=$((i + 3))
            else
                map=${COMP_WORDS[i + 1]-} i=$((i + 2))
            fi ;;
        --map=*) map=${COMP_WORDS[i]#--map=} i=$((i + 1)) ;;
        --backup)
            backup=1
            if [[ ${COMP_WORDS[i + 1]-} == = ]]; then
                i=$((i + 3))
            else
                i=$((i + 2))
            fi ;;
        --backup=*) backup=1 i=$((i + 1)) ;;
        *) break ;;
        esac
        base=$((i - 1))
    done
    if [[ $previous == @(--map|--backup) ||
        ($previous == = && ${COMP_WORDS[COMP_CWORD - 2]-} == @(--map|--backup)) ]] &&
        ((COMP_CWORD <= base + 1)); then
        # The map's own file name, or the backup's.
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$word")
        return
    fi
    if ((COMP_CWORD > base + 1 && COMP_CWORD <= base)); then
        return
    fi
    local at=$((COMP_CWORD - base)) keyword=${COMP_WORDS[base + 3]-}
    if [[ $at -eq 3 ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-fe_reg_read -fe_reg_write -fe_reg_dump
            -fe_reg_modify -fe_reg_save -fe_reg_compare -fe_reg_load -fe_reg_verify
            -fe_reg_wait -fe_reg_watch -fe_reg_diff -fe_reg_run' -- "$word")
    elif [[ ($at -eq 4 && $keyword == @(-fe_reg_compare|-fe_reg_load|-fe_reg_run)) ||
        ($at -eq 2 && -n $map && ${COMP_WORDS[base + 1]} == --decode) ]]; then
        # As bash does for file names: folders get their slash, and odd
        # characters are quoted.
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$word")
    elif [[ $at -eq 1 && $word == --* ]]; then
        # The options not given yet; --help and --version where the span
        # goes, and with a map --decode and --reset-set, which write
        # nothing to back up; --reset-set has no dry run.
        local offered=(--help --version) dry=
        [[ " ${COMP_WORDS[*]:1:base} " == *" --dry-run "* ]] && dry=1
        if [[ -z $map ]]; then
            offered+=(--map)
        elif [[ -z $backup ]]; then
            offered+=(--decode)
            [[ -n $dry ]] || offered+=(--reset-set)
        fi
        [[ -n $dry ]] || offered+=(--dry-run)
        [[ " ${COMP_WORDS[*]:1:base} " == *" --json "* ]] || offered+=(--json)
        [[ -n $backup ]] || offered+=(--backup)
        mapfile -t COMPREPLY < <(compgen -W "${offered[*]}" -- "$word")
    elif [[ -n $map && (($at -eq 4 && $keyword == -fe_reg_@(read|write|dump|modify|save|verify|wait|watch|diff)) ||
        ($at -eq 5 && $keyword == -fe_reg_@(dump|save|watch|diff))) ]]; then
        if [[ $word == *.* && $at -eq 4 && $keyword == -fe_reg_@(modify|verify|wait) ]]; then
            mapfile -t COMPREPLY < <(_feregtool_map_words "$map" "$word" "${word%%.*}")
        else
            mapfile -t COMPREPLY < <(_feregtool_map_words "$map" "$word")
        fi
    elif [[ -n $map && $at -eq 5 && $keyword == -fe_reg_@(modify|verify|wait) &&
        ${COMP_WORDS[base + 4]} == ?*.?* ]]; then
        # REG.FIELD's value, by one of its names.
        local named=${COMP_WORDS[base + 4]}
        mapfile -t COMPREPLY < <(_feregtool_map_words "$map" "$word" "${named%%.*}" "${named#*.}")
    fi
}
complete -F _feregtool feregtool feregtool-sim
