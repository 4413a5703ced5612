#pragma once
// Any integer bit rate through the kernel's extended terminal attributes. The kernel header that
// defines them clashes with the C library's terminal header, so these calls live in a source file
// of their own and this header names no type of either.

// Sets the input and the output rate of the terminal Handle to Rate. False with errno set when
// a request fails.
bool SetTerminalBitRate(int Handle, unsigned Rate);
// Reads both rates back; false with errno set when the request fails.
bool GetTerminalBitRate(int Handle, unsigned &InputRate, unsigned &OutputRate);
