var R;
begin
  R := IntToStr(2 + 3 * 4 - 10 mod 4) + ' ' + FloatToStr(7 / 2) + ' ' + IntToStr(-7 mod 3) + ' ' +
       IntToStr((1 + 2) * (3 + 4)) + ' ' + IntToStr(17 div 5) + ' ' +
       BoolToStr((1 < 2) and not (3 > 4), True) + ' ' + FloatToStr(Power(2, 10)) + ' ' + IntToStr($1F);
end.
