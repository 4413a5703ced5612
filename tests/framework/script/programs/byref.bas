Dim R, a As Integer, b As Integer, s As String
' the routines come after their use
a = 1 : b = 2
AddTo a, 5
Call Ctl.Swap(a, b)
Inc a, 10
s = "xhello"
Delete(s, 1, 1)
R = Fact(10) & " " & a & " " & b & " " & s

Function Fact(ByVal N As Integer) As Integer
  If N <= 1 Then
    Fact = 1
  Else
    Return N * Fact(N - 1)
  End If
End Function

Sub AddTo(ByRef Total As Integer, N As Integer)
  Total = Total + N
  N = 0
End Sub
