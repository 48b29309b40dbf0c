# bash completion for feregtool and feregtool-sim, the same tool on the
# simulated card.
# Span, channel and value are numbers only the card knows; the keyword after
# span and channel is the one word there is to offer, then a file name after
# the keywords that read a register set, and a first word that begins with
# two dashes asks for help, the version or a map. With --map MAP on the
# line, a register may be named: its names are offered where a register
# goes, and NAME.FIELD after a register's name for modify and verify.
_feregtool_map_words()
{ # MAP [REGISTER]: the map's register names, or that register's fields
    [[ -r $1 && -f $1 ]] || return 0
    awk -v reg="${2-}" '
        { sub(/\r$/, ""); sub(/#.*/, "") }
        NF == 0 { next }
        $1 ~ /^\+?(0[xX])?[0-9A-Fa-f]+$/ {
            if (reg == "") print $2
            here = tolower($2) == tolower(reg)
            next
        }
        here && $1 ~ /\[/ { sub(/\[.*/, "", $1); print reg "." $1 }' "$1" 2>/dev/null
}

_feregtool()
{
    COMPREPLY=()
    local word=${COMP_WORDS[COMP_CWORD]}
    local base=0 map=
    # --map FILE, or --map=FILE, which bash may split at the '='.
    if [[ ${COMP_WORDS[1]-} == --map && ${COMP_WORDS[2]-} == = ]]; then
        base=3 map=${COMP_WORDS[3]-}
    elif [[ ${COMP_WORDS[1]-} == --map ]]; then
        base=2 map=${COMP_WORDS[2]-}
    elif [[ ${COMP_WORDS[1]-} == --map=* ]]; then
        base=1 map=${COMP_WORDS[1]#--map=}
    fi
    if ((COMP_CWORD <= base)); then
        # The map's own file name.
        if ((COMP_CWORD > 1)) && [[ $word != = ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$word")
        elif [[ $COMP_CWORD -eq 1 && $word == --* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '--help --version --map' -- "$word")
        fi
        return
    fi
    local at=$((COMP_CWORD - base)) keyword=${COMP_WORDS[base + 3]-}
    if [[ $at -eq 3 ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-fe_reg_read -fe_reg_write -fe_reg_dump
            -fe_reg_modify -fe_reg_save -fe_reg_compare -fe_reg_load -fe_reg_verify
            -fe_reg_wait -fe_reg_watch' -- "$word")
    elif [[ ($at -eq 4 && $keyword == @(-fe_reg_compare|-fe_reg_load)) ||
        ($at -eq 2 && -n $map && ${COMP_WORDS[base + 1]} == --decode) ]]; then
        # As bash does for file names: folders get their slash, and odd
        # characters are quoted.
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$word")
    elif [[ $at -eq 1 && -n $map && $word == --* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--decode --help --version' -- "$word")
    elif [[ $at -eq 1 && $word == --* && $base -eq 0 ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--help --version --map' -- "$word")
    elif [[ -n $map && (($at -eq 4 && $keyword == -fe_reg_@(read|write|dump|modify|save|verify|wait|watch)) ||
        ($at -eq 5 && $keyword == -fe_reg_@(dump|save|watch))) ]]; then
        if [[ $word == *.* && $at -eq 4 && $keyword == -fe_reg_@(modify|verify|wait) ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$(_feregtool_map_words "$map" "${word%%.*}")" -- "$word")
        else
            mapfile -t COMPREPLY < <(compgen -W "$(_feregtool_map_words "$map")" -- "$word")
        fi
    fi
}
complete -F _feregtool feregtool feregtool-sim
