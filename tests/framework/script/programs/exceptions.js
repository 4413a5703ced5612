var R = ""
try {
  try {
    R += "a"
    throw new EConvertError("bad value")
    R += "x"
  } finally {
    R += "f"
  }
} catch (e) {
  if (e.ClassName == "EConvertError") R += ":" + e.ClassName + ":" + e.Message
  else R += "wrong"
}
try {
  R += IntToStr(1 % 0)
} catch (e) {
  R += " " + e.ClassName
}
try {
  try {
    throw new Exception("again")
  } catch (e) {
    R += " re"
    throw
  }
} catch (e) {
  R += ":" + e.Message
}
