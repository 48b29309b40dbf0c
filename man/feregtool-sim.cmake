# Makes the manual of feregtool-sim from feregtool's: the same command line
# and behaviour under the simulated command's own name, and what the
# simulated card is. The usage line and a saved set's header keep the name
# feregtool, as the command prints them.
# usage: cmake -DIN=feregtool.1 -DPART=simulated-card.mdoc -DVERSION=X.Y.Z
#              -DOUT=feregtool-sim.1 -P feregtool-sim.cmake
file(READ "${IN}" page)
file(READ "${PART}" part)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" part "${part}")
string(REPLACE ".Dt FEREGTOOL 1" ".Dt FEREGTOOL-SIM 1" page "${page}")
string(REPLACE ".Nm feregtool\n.Nd read or write front-end registers of a telephony card channel\n"
  ".Nm feregtool-sim\n.Nd feregtool on the simulated card, for trying it without a card\n"
  page "${page}")
foreach(before IN ITEMS "$ " "| " "|\n  " "<(" "=-5 " "\n" "Dq " "Ql " "see " "doc/")
  string(REPLACE "${before}feregtool" "${before}feregtool-sim" page "${page}")
endforeach()
set(anchor "registers, closes the channel and exits.\n")
string(FIND "${page}" "${anchor}" at)
if(at LESS 0)
  message(FATAL_ERROR "${IN} no longer says: ${anchor}")
endif()
string(REPLACE "${anchor}" "${anchor}${part}" page "${page}")
file(WRITE "${OUT}" "${page}")
