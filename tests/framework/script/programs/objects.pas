var R: String;
begin
  Ctl.Value := 5;
  Ctl.Position.X := Ctl.Position.X + 2.5;
  Ctl.Text := 'kind' + IntToStr(tkThird);
  Ctl.Kind := tkSecond;
  Der.SetPair(1, 2, 'p');
  R := IntToStr(Der.Twice(21)) + ' ' + Ctl.Describe + ' ' + IntToStr(Ctl.Kind) + ' ' +
       FloatToStr(Ctl.Position.X) + ' ' + IntToStr(Ctl.Add(2, 3));
end.
