#include "SerialBitRate.h"
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetTerminalBitRate(int Handle, unsigned Rate)
{
    struct termios2 attr;
    if (ioctl(Handle, TCGETS2, &attr) == -1)
        return false;
    // The input rate gets the same "other" code, so that a rate set earlier through the classic
    // speed codes cannot win over the one asked here.
    attr.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    attr.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    attr.c_ispeed = Rate;
    attr.c_ospeed = Rate;
    return ioctl(Handle, TCSETS2, &attr) != -1;
}

bool GetTerminalBitRate(int Handle, unsigned &InputRate, unsigned &OutputRate)
{
    struct termios2 attr;
    if (ioctl(Handle, TCGETS2, &attr) == -1)
        return false;
    InputRate = attr.c_ispeed;
    OutputRate = attr.c_ospeed;
    return true;
}
