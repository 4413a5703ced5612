var R
R = IntToStr(2 + 3 * 4 - 10 % 4) + " " + FloatToStr(7 / 2) + " " + IntToStr(-7 % 3) + " " +
    IntToStr((1 + 2) * (3 + 4)) + " " + IntToStr(Trunc(17 / 5)) + " " +
    BoolToStr((1 < 2) && !(3 > 4), true) + " " + FloatToStr(Power(2, 10)) + " " + IntToStr(0x1F)
