#include "CodeEditorRegistration.h"
#include "ClassRegistry.h"
#include "XMemoSyntaxes.h"

void RegisterCodeEditorClasses()
{
    RegisterClasses<TXMemoSyntaxStyler, TXMemoPascalSyntax, TXMemoBasicSyntax, TXMemoCSharpSyntax, TXMemoJavaSyntax,
                    TXMemoSQLSyntax, TXMemoTextSyntax, TXMemoHTMLSyntax>();
}
