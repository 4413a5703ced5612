Dim R As String
ctl.value = 5
Ctl.Position.X = Ctl.Position.X + 2.5
Ctl.Text = "kind" & tkThird
Ctl.Kind = TKSECOND
Der.SetPair 1, 2, "p"
R = Der.Twice(21) & " " & Ctl.Describe & " " & Ctl.Kind & " " & Ctl.Position.X & " " & Ctl.Add(2, 3)
