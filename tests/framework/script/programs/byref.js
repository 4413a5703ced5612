var R, a, b, s
// the routines come after their use; JScript passes values, the built-ins and methods take variables
a = 1; b = 2
a = AddTo(a, 5)
Ctl.Swap(a, b)
Inc(a, 10)
s = "xhello"
Delete(s, 1, 1)
R = IntToStr(Fact(10)) + " " + IntToStr(a) + " " + IntToStr(b) + " " + s

function Fact(n) {
  if (n <= 1) return 1
  return n * Fact(n - 1)
}

function AddTo(total, n) {
  total += n
  n = 0
  return total
}
