Dim R As String
Dim i
For i = 0 To 7
  Select Case i
    Case 0
      R = R & "z"
    Case 1, 2
      R = R & "a"
    Case 3 To 5
      R = R & "b"
    Case Else
      R = R & "."
  End Select
Next
Select Case "two"
  Case "one" : R = R & "1"
  Case "two" : R = R & "2"
End Select
