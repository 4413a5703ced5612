var R: String; A: array[0..4] of Integer; M: array[0..2, 0..2] of Integer; i, j, s: Integer;
begin
  for i := 0 to 4 do A[i] := i * i;
  for i := 0 to 2 do
    for j := 0 to 2 do
      M[i, j] := i * 3 + j;
  s := 0;
  for i := 0 to 4 do s := s + A[i];
  R := IntToStr(s) + ' ' + IntToStr(M[2][1]) + ' ' + IntToStr(Length(A)) + ' ' + IntToStr(High(A)) + ' ' + IntToStr(Low(A));
end.
