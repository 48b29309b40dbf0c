/*
 * Prints the tool's usage text and its version line through output(). print_help writes one fixed
 * text built at compile time, with FEREGTOOL_NAME pasted into each usage line, and adds a
 * paragraph about the simulated card only in builds where FEREGTOOL_SIMULATED is nonzero.
 * print_version prints the name and version, then the card library's path as card_library_path
 * reports it, escaped before it is printed, or "not known" when that call fails.
 */
#include "help.h"

#include <cstring>

#include "card_library.h"
#include "output.h"
#include "text_lines.h"

// The whole text goes out as the argument of a single "%s", so a % anywhere in it is printed as it
// stands and never read as a conversion; any new line of help can be added to the literal without
// escaping it.
void print_help()
{
    // The adjacent literals are joined into one string by the compiler, so FEREGTOOL_NAME must
    // expand to a string literal for these lines to build; each usage line must keep its own "\n",
    // or two lines run together.
    output("%s",
           "Usage: " FEREGTOOL_NAME " span chan -fe_reg_read reg\n"
           "       " FEREGTOOL_NAME " span chan -fe_reg_write reg value\n"
           "       " FEREGTOOL_NAME " span chan -fe_reg_dump first [last]\n"
           "       " FEREGTOOL_NAME " span chan -fe_reg_modify reg value mask\n"
           "       " FEREGTOOL_NAME " span chan -fe_reg_save first [last]\n"
           "       " FEREGTOOL_NAME " span chan -fe_reg_compare file\n"
           "       " FEREGTOOL_NAME " span chan -fe_reg_load file\n"
           "       " FEREGTOOL_NAME " span chan -fe_reg_verify reg value [mask]\n"
           "       " FEREGTOOL_NAME " span chan -fe_reg_wait reg value mask timeout [interval]\n"
           "       " FEREGTOOL_NAME " span chan -fe_reg_watch first last duration [interval]\n"
           "       " FEREGTOOL_NAME " span chan -fe_reg_run file\n"
           "       " FEREGTOOL_NAME " [--map MAP] [--dry-run] span chan ...\n"
           "       " FEREGTOOL_NAME " --map MAP --decode file\n"
           "       " FEREGTOOL_NAME " --help | -h | /?\n"
           "       " FEREGTOOL_NAME " --version\n"
           "\n"
           "Reads or writes the byte-wide front-end registers of channel chan of\n"
           "span span of the card, through its access library libvelkaro.\n"
           "\n"
           "  -fe_reg_read     print the byte of register reg\n"
           "  -fe_reg_write    write the low byte of value to register reg\n"
           "  -fe_reg_dump     print registers first to last as a table, 16 to a\n"
           "                   row, XX for a read that failed; without last, 256\n"
           "                   registers from first; at most 65536\n"
           "  -fe_reg_modify   read register reg, then write it back with the bits\n"
           "                   that mask sets taken from value: only those change;\n"
           "                   a read then a write, so runs that change the same\n"
           "                   register must not overlap\n"
           "  -fe_reg_save     print registers first to last as a register set,\n"
           "                   to keep in a file; without last, 256 registers\n"
           "  -fe_reg_compare  read each register of the set in file (- for\n"
           "                   standard input) and print those that differ\n"
           "  -fe_reg_load     write each register of the set in file, in its\n"
           "                   order, stopping at the first write that fails\n"
           "  -fe_reg_verify   read register reg and check the bits that mask\n"
           "                   sets (FF without mask, never 0) against value's\n"
           "  -fe_reg_wait     read register reg every interval (10ms) until the\n"
           "                   bits that mask sets are value's (status 0) or\n"
           "                   timeout has passed (status 3); prints the last read\n"
           "  -fe_reg_watch    print registers first to last as a dump does, then\n"
           "                   read them every interval (100ms) for duration (0s:\n"
           "                   until Ctrl-C) and print each change as it is seen\n"
           "  -fe_reg_run      perform the steps of the sequence in file (- for\n"
           "                   standard input), one a line, each what follows\n"
           "                   span and chan on a command line, within one open\n"
           "                   of the channel; the whole file, and every set it\n"
           "                   names, is checked before the card; the run stops\n"
           "                   at the first step that does not end with status 0\n"
           "\n"
           "  --dry-run        read and check the command line and every file it\n"
           "                   names, print the plan (FE PLAN lines, one a step)\n"
           "                   and touch no card\n"
           "\n"
           "timeout, duration and interval are durations: digits, then ms or s\n"
           "(250ms, 5s), at most 24 hours.\n"
           "\n"
           "A register set is a text file of lines \"register byte [mask]\", all\n"
           "hexadecimal (a mask: only its bits are compared, and loaded as a\n"
           "modify does); # starts a comment. Compare and load read it whole, and\n"
           "refuse it at its first wrong line, before the card is touched; a set\n"
           "with no register, or a saved one cut short, is refused too.\n"
           "\n"
           "A register map (--map MAP, or --map=MAP, before span) names the\n"
           "registers and their bit fields: a register may then be given by its\n"
           "name, in any case, REG.FIELD value changes or verifies one field (by\n"
           "number or value name), each read or write is followed by an FE FIELDS\n"
           "line that decodes it, save decodes in comments, and --decode prints a\n"
           "register set decoded, without a card. The map's attributes keep\n"
           "sweeps clear of what they would disturb: volatile registers and\n"
           "fields are not compared, rclr registers are not read by dump, save,\n"
           "compare or load, ro registers are never written (a load of a saved\n"
           "set passes over them), and w1c bits are written as 0: outside a\n"
           "modify's mask, and all of them by a load.\n"
           "\n"
           "span and chan are decimal; reg, first, last, value and mask are\n"
           "hexadecimal, with or without 0x (1f, 0x1F). A number is the whole\n"
           "argument, blanks and a sign aside: 1fh, 4O or 0x1 as a span are\n"
           "refused. Only the low 8 bits of value and mask count.\n"
           "\n"
           "Exit status: 0 done; 1 the card refused the open or an access, or\n"
           "standard output could not be written; 2 the command line was not\n"
           "understood (an unknown operation, a missing operand, an argument that\n"
           "is not a number or a name of the map), a range, a register set or a\n"
           "map was refused, or the map forbids what was asked; 3 the card\n"
           "answered, but not as expected (a compare found differences, a verify\n"
           "a mismatch, a wait did not see its bits in time).\n"
           "\n"
           "The simulated card keeps its state in VELKARO_SIM_DIR, or else in\n"
           "velkaro-sim-UID in the temporary folder (velkaro-sim on Windows), which\n"
           "it refuses when it is a link or another user could have made or\n"
           "changed it.\n"
           "\n"
           "See " FEREGTOOL_NAME "(1) for the whole manual.\n");
#if FEREGTOOL_SIMULATED
    // An #if on an undefined macro reads it as 0, so this paragraph is left out unless the build
    // defines FEREGTOOL_SIMULATED as nonzero; it starts with "\n" to leave a blank line after the
    // main text.
    output("%s", "\n"
                 "This command is built for the simulated card, whose library it\n"
                 "finds in a folder of its own: it never reads or writes a card.\n" FEREGTOOL_NAME
                 " --version names the card library a run uses.\n");
#endif
}

// The version line always comes first; the card library line follows, whether or not the library's
// path could be found.
void print_version()
{
    // Both name and version are passed as arguments to "%s", so neither is read as a format
    // string.
    output("%s %s\n", FEREGTOOL_NAME, FEREGTOOL_VERSION);
    // card_library_path is given the buffer's size and reports success by returning 0; strlen
    // below then relies on path holding a terminated string in that case.
    char path[4096];
    // Only on success is path read; any nonzero result takes the "not known" branch with path left
    // unused.
    if (card_library_path(path, sizeof path) == 0) {
        // A folder's name may hold control bytes: shown as \xHH.
        static char shown[4 * sizeof path];
        // The precision takes the byte count that text_escaped returns, so shown is printed by
        // length and needs no terminating NUL; the count is cast to int because %.*s takes an int.
        // The buffer holds four bytes per path byte, enough for every byte shown as \xHH; for
        // example, a 10-byte path with one control byte prints as 13 bytes. Being static, the
        // buffer does not sit on the stack.
        output("card library: %.*s\n",
               static_cast<int>(text_escaped(path, strlen(path), shown, sizeof shown)), shown);
    } else {
        // This line keeps the version output at two lines even when the library's folder is
        // unknown.
        output("card library: not known\n");
    }
}
