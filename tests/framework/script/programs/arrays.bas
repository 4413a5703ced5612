Dim R As String, A(4) As Integer, M(2, 2), s As Integer
Dim i, j
For i = 0 To 4 : A(i) = i * i : Next
For i = 0 To 2
  For j = 0 To 2
    M(i, j) = i * 3 + j
  Next j
Next i
For i = 0 To 4
  s = s + A(i)
Next
R = s & " " & M(2, 1) & " " & Length(A) & " " & High(A) & " " & Low(A)
