# bash completion for feregtool.
# Span, channel, register and value are numbers only the card knows; the
# keyword after span and channel is the one word there is to offer, then a
# file name after the keywords that read a register set, and a first word
# that begins with two dashes asks for help or the version.
_feregtool()
{
    COMPREPLY=()
    local word=${COMP_WORDS[COMP_CWORD]}
    if [[ $COMP_CWORD -eq 3 ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-fe_reg_read -fe_reg_write -fe_reg_dump
            -fe_reg_modify -fe_reg_save -fe_reg_compare -fe_reg_load -fe_reg_verify' -- "$word")
    elif [[ $COMP_CWORD -eq 4 && ${COMP_WORDS[3]} == @(-fe_reg_compare|-fe_reg_load) ]]; then
        # As bash does for file names: folders get their slash, and odd
        # characters are quoted.
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$word")
    elif [[ $COMP_CWORD -eq 1 && $word == --* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--help --version' -- "$word")
    fi
}
complete -F _feregtool feregtool
