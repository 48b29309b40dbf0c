#include "decode.h"
#include "fe_reg.h"
#include "output.h"
#include "register_set.h"
#include "velkaro.h"

int fe_reg_compare()
{
    const register_set &set = fe_reg_set;
    uint32_t differ = 0;
    uint32_t unread = 0;
    int32_t first_failure = 0;
    output("\n");
    for (uint32_t i = 0; i < set.count; i++) {
        const register_entry &e = set.entries[i];
        uint8_t data = 0;
        int32_t status = velkaro_fe_reg_read(chan_fd, e.reg, &data);
        if (status != 0) {
            output("FE DIFF Reg=0x%04X File=%02X Card=XX\n", static_cast<unsigned>(e.reg),
                   static_cast<unsigned>(e.value));
            unread++;
            if (first_failure == 0)
                first_failure = status;
        } else if (data != e.value) {
            output("FE DIFF Reg=0x%04X File=%02X Card=%02X\n", static_cast<unsigned>(e.reg),
                   static_cast<unsigned>(e.value), static_cast<unsigned>(data));
            print_field_diff(e.reg, e.value, data);
            differ++;
        }
    }
    output("FE COMPARE Registers=%lu Differ=%lu Unread=%lu\n",
           static_cast<unsigned long>(set.count), static_cast<unsigned long>(differ),
           static_cast<unsigned long>(unread));
    if (first_failure != 0) {
        output_flush();
        report_read_failure(first_failure);
        return exit_failed;
    }
    return differ != 0 ? exit_differs : exit_done;
}
