Dim R As String, i As Integer
For i = 1 To 10
  If i = 3 Then Continue For
  If i = 7 Then Exit For
  R = R & i
Next i
R = R & "|"
i = 0
While i < 10
  i = i + 1
  If i Mod 2 = 0 Then Continue While
  If i > 7 Then Exit While
  R = R & i
Wend
R = R & "|"
i = 0
Do
  i = i + 1
  If i = 2 Then Continue Do
  If i = 5 Then Exit Do
  R = R & i
Loop Until i >= 10
R = R & "|"
Dim j
For j = 10 To 1 Step -1
  If j Mod 3 = 1 Then R = R & j
Next
