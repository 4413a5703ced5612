var R: String;
begin
  R := UpperCase('abc') + Copy('hello', 2, 3) + IntToStr(Pos('l', 'hello')) + IntToStr(Length('four')) +
       Trim('  x  ') + StringReplace('a-b-c', '-', '+', [rfReplaceAll]) + Chr(Ord('a') + 1) +
       LowerCase('Q') + 'say "hi"' + 'it''s' + IntToStr(StrToInt('42') + 1);
end.
