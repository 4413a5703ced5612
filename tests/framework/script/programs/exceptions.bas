Dim R As String
Try
  Try
    R = R & "a"
    Throw New EConvertError("bad value")
    R = R & "x"
  Finally
    R = R & "f"
  End Try
Catch e As EDivByZero
  R = R & "wrong"
Catch e As EConvertError
  R = R & ":" & e.ClassName & ":" & e.Message
End Try
Try
  R = R & IntToStr(1 Mod 0)
Catch e As EMathError
  R = R & " " & e.ClassName
End Try
Try
  Try
    Throw Exception("again")
  Catch
    R = R & " re"
    Throw
  End Try
Catch e As Exception
  R = R & ":" & e.Message
End Try
