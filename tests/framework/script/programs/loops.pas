var R: String; i: Integer;
begin
  R := '';
  for i := 1 to 10 do begin
    if i = 3 then continue;
    if i = 7 then break;
    R := R + IntToStr(i);
  end;
  R := R + '|';
  i := 0;
  while i < 10 do begin
    i := i + 1;
    if i mod 2 = 0 then continue;
    if i > 7 then break;
    R := R + IntToStr(i);
  end;
  R := R + '|';
  i := 0;
  repeat
    i := i + 1;
    if i = 2 then continue;
    if i = 5 then break;
    R := R + IntToStr(i);
  until i >= 10;
  R := R + '|';
  for i := 10 downto 1 do
    if i mod 3 = 1 then R := R + IntToStr(i);
end.
