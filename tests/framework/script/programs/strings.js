var R = ""
/* the built-ins keep
   their 1-based positions */
R = UpperCase("abc") + Copy("hello", 2, 3) + IntToStr(Pos("l", "hello")) + IntToStr(Length('four')) +
    Trim("  x  ") + StringReplace("a-b-c", "-", "+", [rfReplaceAll]) + Chr(Ord("a") + 1) +
    LowerCase("Q") + 'say "hi"' + "it's" + IntToStr(StrToInt("42") + 1)
