var R
ctl.value = 5
Ctl.Position.x += 2.5
Ctl.Text = "kind" + IntToStr(TKTHIRD)
Ctl.Kind = tkSecond
Der.SetPair(1, 2, "p")
R = IntToStr(Der.Twice(21)) + " " + Ctl.Describe() + " " + IntToStr(Ctl.Kind) + " " +
    FloatToStr(Ctl.Position.X) + " " + IntToStr(Ctl.Add(2, 3))
