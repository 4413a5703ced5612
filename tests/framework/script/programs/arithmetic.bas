Dim R
R = IntToStr(2 + 3 * 4 - 10 Mod 4) & " " & FloatToStr(7 / 2) & " " & IntToStr(-7 Mod 3) & " " & _
    IntToStr((1 + 2) * (3 + 4)) & " " & IntToStr(17 \ 5) & " " & _
    BoolToStr((1 < 2) And Not (3 > 4), True) & " " & FloatToStr(2 ^ 10) & " " & IntToStr(&H1F)
