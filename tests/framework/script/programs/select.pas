var R: String; i: Integer;
begin
  R := '';
  for i := 0 to 7 do
    case i of
      0: R := R + 'z';
      1, 2: R := R + 'a';
      3..5: R := R + 'b';
    else
      R := R + '.';
    end;
  case 'two' of
    'one': R := R + '1';
    'two': R := R + '2';
  end;
end.
