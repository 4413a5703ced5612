#pragma once
// The test's own read-back of a terminal's rates, through the kernel's extended attributes
// (kept apart from the C library's terminal header, as the code under test does).
struct TKernelRates
{
    bool Ok = false;
    bool OtherRate = false; // the output rate is given as a number, not as a classic speed code
    unsigned Input = 0;
    unsigned Output = 0;
};
TKernelRates ReadKernelRates(int Handle);
