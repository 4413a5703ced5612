var R, a = [0, 0, 0, 0, 0], m = [[0, 0, 0], [0, 0, 0], [0, 0, 0]], s = 0
for (var i = 0; i < 5; i++) a[i] = i * i
for (var i2 = 0; i2 < 3; i2++)
  for (var j = 0; j < 3; j++)
    m[i2][j] = i2 * 3 + j
for (let k = 0; k < 5; k++) s += a[k]
R = IntToStr(s) + " " + IntToStr(m[2][1]) + " " + IntToStr(Length(a)) + " " + IntToStr(High(a)) + " " + IntToStr(Low(a))
