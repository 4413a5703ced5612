var R = ""
for (var i = 0; i <= 7; i++) {
  switch (i) {
    case 0: R += "z"; break
    case 1:
    case 2: R += "a"; break
    case 3: case 4: case 5:
      R += "b"
      break
    default:
      R += "."
  }
}
switch ("two") {
  case "one": R += "1"; break
  case "two": R += "2"; break
}
