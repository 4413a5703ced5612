/*
 * Reads a terminal's speeds as plain numbers through the TCGETS2 ioctl; on failure Ok stays false.
 */
#include "KernelBitRate.h"
#include <asm/termbits.h>
#include <sys/ioctl.h>

TKernelRates ReadKernelRates(int Handle)
{
    struct termios2 attr;
    TKernelRates rates;
    if (ioctl(Handle, TCGETS2, &attr) == -1)
        return rates;
    rates.Ok = true;
    rates.OtherRate = (attr.c_cflag & CBAUD) == BOTHER;
    rates.Input = attr.c_ispeed;
    rates.Output = attr.c_ospeed;
    return rates;
}
