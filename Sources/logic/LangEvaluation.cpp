// The evaluation walk: depth first in child order, every bracket folded strictly from left to
// right. Errors of an operation, a method call or the result write become texts that begin with
// the root's name and the failing element's name, mark that element and go to the root's
// DoLangError; the walk goes on. Errors while reading an operand are not handled here.
#include "LangBase.h"
#include "LangExpression.h"
#include "LangMetRef.h"
#include "LangReferences.h"
#include "Dispatcher.h"
#include "Variants.h"

// The state of one walk: the root that receives the errors and the references met so far.
// CalcValueRecursive makes a new object for each call, so no reference found in one walk is
// carried into the next.
class TXLangEvaluator
{
public:
    explicit TXLangEvaluator(TXLangBase *Root) : m_root(Root) {}

    // An example for a bracket holding 2 + 3 * 4: the reset leaves "0" with the empty operation, 2
    // replaces it, 3 is added to give 5, and 4 multiplies that to 20. No operator binds more
    // strongly than another.
    void Visit(TFmxObject *E)
    {
        if (TXLangBase *lang = AsLangElement(E)) {
            // The reset comes before the children are visited, so nothing of the previous
            // evaluation enters the new result.
            if (qobject_cast<TXLangBracket *>(lang))
                lang->ResetAll();
            // The reference is remembered when the walk reaches it, so it has to come before the
            // main bracket closes. When several elements have this role, the one met last counts.
            if (lang->HasRole(TXLangBaseType::lbResultRef))
                m_resultRef = qobject_cast<TXLangPropRef *>(lang);
            if (lang->HasRole(TXLangBaseType::lbSourceRef))
                m_sourceRef = lang;
        }
        const QList<TFmxObject *> children = E->ChildList();
        for (TFmxObject *child : children) {
            TXLangBase *lang = AsLangElement(child);
            if (!lang)
                continue;
            // Constants, references and operators act on the bracket here, before their own visit.
            // Inner brackets and method calls have no value yet at this point; CloseBracket hands
            // theirs over once their children are done.
            FeedOperand(E, lang);
            Visit(lang);
        }
        // The root is closed like any other element, with its own parent as the target, even
        // though that parent lies outside the walk.
        CloseBracket(E->Parent(), E);
    }

private:
    static QString ValueHint(const QVariant &V) { return VarToStr(V) + QLatin1Char('\r') + VarTypeName(V); }

    void Report(TXLangBase *Failing, const QString &Text)
    {
        Failing->SetErrorMark();
        Failing->SetHintText(Text);
        m_root->DoLangError(Text);
    }

    void FeedOperand(TFmxObject *D, TXLangBase *S)
    {
        auto *bracket = qobject_cast<TXLangBracket *>(D);
        if (!bracket)
            return;
        if (qobject_cast<TXLangConstant *>(S) || qobject_cast<TXLangPropRef *>(S)) {
            const QVariant v = S->GetValue();
            if (m_root->ShowsRun())
                S->SetHintText(ValueHint(v));
            Apply(bracket, v);
        } else if (auto *op = qobject_cast<TXLangOperator *>(S)) {
            // The operation stays in force until the next operator: 2 + 3 4 adds both and gives 9.
            // Of two operators in a row, the second counts.
            bracket->SetLastMathOpation(op->MathOperation());
            bracket->SetLastMathOperator(op);
        }
    }

    void Apply(TFmxObject *Target, const QVariant &Operand)
    {
        auto *bracket = qobject_cast<TXLangBracket *>(Target);
        if (!bracket)
            return;
        // The left side and the operation are kept for the error text. When the operation fails,
        // the result is not assigned and the bracket goes on with this left value.
        const QVariant left = bracket->ResultValue();
        const TXMathOperations operation = bracket->LastMathOpation();
        try {
            bracket->SetResultValue(ApplyMathOperation(operation, left, Operand));
            bracket->FCalcCount += 1;
            if (m_root->ShowsRun())
                bracket->SetHintText(ValueHint(bracket->ResultValue()));
        } catch (const EThreadStopping &) {
            // A thread stop is passed on and not reported: it has to end the walk and must not
            // become an error text.
            throw;
        } catch (const Exception &e) {
            const QString text = m_root->Name() + QLatin1Char('/') + bracket->Name() + QStringLiteral("  ( ")
                + VarToStr(left) + QLatin1Char(' ') + MathOperationName(operation) + QLatin1Char(' ')
                + VarToStr(Operand) + QStringLiteral(" )  -> ") + e.Message();
            m_lastError = text;
            Report(bracket, text);
        }
    }

    void CloseBracket(TFmxObject *P, TFmxObject *E)
    {
        // An element whose parent is not part of the language has nowhere to deliver its value. It
        // is left here, before any method call or result write.
        if (!AsLangElement(P))
            return;
        auto *closing = qobject_cast<TXLangBracket *>(E);
        auto *method = qobject_cast<TXLangMetRef *>(E);
        if (!closing && !method)
            return;
        TXLangBase *element = AsLangElement(E);
        if (method) {
            try {
                method->CalcMethod();
            } catch (const EThreadStopping &) {
                throw;
            } catch (const Exception &e) {
                const QString text = m_root->Name() + QLatin1Char('/') + method->Name() + QStringLiteral(" -> ")
                    + e.Message();
                m_lastError = text;
                Report(method, text);
            }
        }
        // After a failed method call the walk continues with the result the element holds at this
        // point.
        const QVariant v = element->ResultValue();
        // A condition bracket that gives False sets the stop flag on the root. From then on
        // closing elements neither pass on their value nor write the result, until another
        // condition bracket gives True. A method call has already been made when the flag is
        // tested.
        if (element->HasRole(TXLangBaseType::lbCondBracked))
            m_root->SetConditionStopCalc(VarToBool(VarNot(v)));
        if (m_root->ConditionStopCalc())
            return;
        // Apply ignores a parent that is no bracket, so an outermost bracket simply keeps its
        // value.
        Apply(P, v);
        if (element->HasRole(TXLangBaseType::lbMainBracked) && m_resultRef && m_resultRef->ToObject()) {
            const QVariant result = element->ResultValue();
            try {
                m_resultRef->SetValue(result);
                if (m_root->ShowsRun())
                    m_resultRef->SetHintText(ValueHint(result));
            } catch (const EThreadStopping &) {
                throw;
            } catch (const Exception &e) {
                // The target is looked up again after the failure and may be null by now; the text
                // then leaves its name empty.
                TFmxObject *target = m_resultRef->ToObject();
                const QString text = m_root->Name() + QLatin1Char('/') + m_resultRef->Name() + QStringLiteral("   ( ")
                    + (target ? target->Name() : QString()) + QLatin1Char('.') + m_resultRef->PropertyName()
                    + QStringLiteral(" = ") + VarToStr(result) + QStringLiteral(" )  -> ") + e.Message();
                m_lastError = text;
                Report(element, text);
            }
        }
    }

    TXLangBase *m_root;
    TXLangPropRef *m_resultRef = nullptr;
    TXLangBase *m_sourceRef = nullptr;
    QString m_lastError;
};

void TXLangBase::CalcValueRecursive()
{
    // Whichever element this is called on becomes the root, so its name begins the error texts and
    // its ShowsRun decides whether hints are written.
    TXLangEvaluator(this).Visit(this);
}
