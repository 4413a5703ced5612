// Appends marks to R to record which handlers and finally blocks run.
string R = "";
try {
  try {
    R += "a";
    throw EConvertError("bad value");
    R += "x";
  } finally {
    R += "f";
  }
} catch (EDivByZero e) {
  R += "wrong";
} catch (EConvertError e) {
  R += ":" + e.ClassName + ":" + e.Message;
}
try {
  R += IntToStr(1 % 0);
} catch (EMathError e) {
  R += " " + e.ClassName;
}
try {
  try {
    throw Exception("again");
  } catch (e) {
    R += " re";
    // Rethrows the caught exception, so the outer handler appends "again".
    throw;
  }
} catch (Exception e) {
  R += ":" + e.Message;
}
