var R: String; a, b: Integer; s: String;

function Fact(N: Integer): Integer;
begin
  if N <= 1 then Result := 1 else Result := N * Fact(N - 1);
end;

procedure AddTo(var Total: Integer; N: Integer);
begin
  Total := Total + N;
  N := 0;
end;

begin
  a := 1; b := 2;
  AddTo(a, 5);
  Ctl.Swap(a, b);
  Inc(a, 10);
  s := 'xhello';
  Delete(s, 1, 1);
  R := IntToStr(Fact(10)) + ' ' + IntToStr(a) + ' ' + IntToStr(b) + ' ' + s;
end.
