// Fills arrays by index, then reports contents and bounds in R.
string R; int a[5]; int m[3][3]; int s = 0;
for (int i = 0; i < 5; i++) a[i] = i * i;
for (int i = 0; i < 3; i++)
  for (int j = 0; j < 3; j++)
    m[i][j] = i * 3 + j;
for (int i = 0; i < 5; i++) s += a[i];
// The squares sum to 30, and m[2][1] is 2 * 3 + 1 = 7.
R = IntToStr(s) + " " + IntToStr(m[2][1]) + " " + IntToStr(Length(a)) + " " + IntToStr(High(a)) + " " + IntToStr(Low(a));
