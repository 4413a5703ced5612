var R: String;
begin
  R := '';
  try
    try
      R := R + 'a';
      raise EConvertError.Create('bad value');
      R := R + 'x';
    finally
      R := R + 'f';
    end;
  except
    on E: EDivByZero do R := R + 'wrong';
    on E: EConvertError do R := R + ':' + E.ClassName + ':' + E.Message;
  end;
  try
    R := R + IntToStr(1 mod 0);
  except
    on E: EMathError do R := R + ' ' + E.ClassName;
  end;
  try
    try
      raise Exception.Create('again');
    except
      R := R + ' re';
      raise;
    end;
  except
    on E: Exception do R := R + ':' + E.Message;
  end;
end.
