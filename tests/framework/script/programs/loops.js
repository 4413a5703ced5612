var R = "", i
for (i = 1; i <= 10; i++) {
  if (i === 3) continue
  if (i === 7) break
  R += IntToStr(i)
}
R += "|"
i = 0
while (i < 10) {
  i++
  if (i % 2 == 0) continue
  if (i > 7) break
  R = R + IntToStr(i)
}
R += "|"
i = 0
do {
  ++i
  if (i == 2) continue
  if (i == 5) break
  R += IntToStr(i)
} while (!(i >= 10))
R += "|"
for (let j = 10; j >= 1; j -= 1)
  if (j % 3 == 1) R += IntToStr(j)
