Dim R As String
' the built-ins keep their 1-based positions
R = UpperCase("abc") & Copy("hello", 2, 3) & IntToStr(Pos("l", "hello")) & Length("four") & _
    Trim("  x  ") & StringReplace("a-b-c", "-", "+", rfReplaceAll) & Chr(Ord("a") + 1) & _
    LowerCase("Q") & "say ""hi""" & "it's" & IntToStr(StrToInt("42") + 1) : Rem the end
