#include "plan.h"

#include <cstring>

#include "escape.h"
#include "operations.h"
#include "output.h"
#include "text_lines.h"

// An operand as the card would see it: a register in full, a value or a
// mask as its low byte, a duration in ms, a set's file and how many
// register lines it holds.
static void print_operand(const operand &o, const step &s)
{
    switch (o.kind) {
    case operand_kind::reg:
        output(" %s=0x%04X", o.key, static_cast<unsigned>(s.reg));
        return;
    case operand_kind::last:
        output(" %s=0x%04X", o.key, static_cast<unsigned>(s.last));
        return;
    case operand_kind::value:
        output(" %s=%02X", o.key, static_cast<unsigned>(s.value & 0xFFU));
        return;
    case operand_kind::mask:
        output(" %s=%02X", o.key, static_cast<unsigned>(s.mask & 0xFFU));
        return;
    case operand_kind::duration:
        output(" %s=%lums", o.key, static_cast<unsigned long>(s.duration));
        return;
    case operand_kind::interval:
        output(" %s=%lums", o.key, static_cast<unsigned long>(s.interval));
        return;
    case operand_kind::file: {
        // A file's name as given, its control characters as \xHH.
        output(" %s=", o.key);
        output_text(escaped(s.file, escape_mode::terminal).c_str());
        output(" Registers=%lu", static_cast<unsigned long>(s.set.count));
        return;
    }
    }
}

void print_plan(const run &r)
{
    for (uint32_t i = 0; i < step_count(r); i++) {
        const step &s = r.steps[i];
        const operation_row &row = operation_of(s.op);
        output("FE PLAN Step=%lu %s", static_cast<unsigned long>(i) + 1, row.keyword);
        for (int k = 0; k < row.operands; k++)
            print_operand(row.operands_of[k], s);
        if (s.line != 0)
            output(" Line=%lu", static_cast<unsigned long>(s.line));
        output("\n");
    }
}
