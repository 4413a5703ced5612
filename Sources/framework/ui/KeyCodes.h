#pragma once
// Key codes as the system's handlers see them: the virtual-key numbers that project logic and
// scripts compare with (F1 is 112, Escape 27). Windows translate Qt's key codes at their edge.
#include "UiTypes.h"
#include <QChar>

inline constexpr int vkBack = 8, vkTab = 9, vkReturn = 13, vkShift = 16, vkControl = 17, vkMenu = 18,
                     vkPause = 19, vkCapital = 20, vkEscape = 27, vkSpace = 32, vkPrior = 33, vkNext = 34,
                     vkEnd = 35, vkHome = 36, vkLeft = 37, vkUp = 38, vkRight = 39, vkDown = 40, vkInsert = 45,
                     vkDelete = 46, vk0 = 48, vkA = 65, vkNumpad0 = 96, vkMultiply = 106, vkAdd = 107,
                     vkSubtract = 109, vkDecimal = 110, vkDivide = 111, vkF1 = 112, vkF12 = 123, vkF24 = 135,
                     vkNumLock = 144, vkScroll = 145;

// The virtual-key number of a Qt key code; 0 for a key that has none (a plain character then
// travels as KeyChar alone).
int VirtualKeyFromQt(int QtKey, bool Keypad = false);
// The shift state of Qt's keyboard modifiers and mouse buttons.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = {});
