// Exercises by-reference arguments and recursion, leaving the results in R.
string R; int a, b; string s;
// the routines come after their use
a = 1; b = 2;
AddTo(a, 5);
Ctl.Swap(a, b);
Inc(a, 10);
s = "xhello";
Delete(s, 1, 1);
R = IntToStr(Fact(10)) + " " + IntToStr(a) + " " + IntToStr(b) + " " + s;

int Fact(int n)
{
  if (n <= 1) return 1;
  return n * Fact(n - 1);
}

void AddTo(int &total, int n)
{
  total += n;
  // n is a copy, so clearing it leaves the caller's argument alone.
  n = 0;
}
