#pragma once
// A target object for logic programs, a block that records what reaches it, and a small
// builder of element trees from a text such as "2 + 3 * 4" or "'abc' * 2".
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "LangBlockBase.h"
#include "LangExpression.h"
#include "LangGlyphs.h"
#include "LangMetRef.h"
#include "LangReferences.h"
#include "LangRungs.h"
#include "Shapes.h"

#include <QStringList>
#include <mutex>
#include <thread>

// A gauge: a link value, a variant property, and published methods; it records the threads
// that touched it.
class TTestGauge : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QVariant Result READ Result WRITE SetResult)
    Q_PROPERTY(double Level READ Level WRITE SetLevel)
public:
    explicit TTestGauge(TComponent *AOwner = nullptr);
    ~TTestGauge() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override;

    QVariant Result() const;
    void SetResult(const QVariant &Value);
    double Level() const;
    void SetLevel(double Value);

    Q_INVOKABLE double Add(double a, double b);
    Q_INVOKABLE void Ping();

    QVariant LinkValue() const;
    int Pings() const;
    // The threads of the last read, write and call.
    std::thread::id ReadThread() const;
    std::thread::id WriteThread() const;
    std::thread::id CallThread() const;

private:
    TDesignImplClass *FDsignImplObject;
    mutable std::mutex m_lock;
    QVariant m_result;
    QVariant m_link;
    double m_level = 0;
    int m_pings = 0;
    mutable std::thread::id m_read, m_write, m_call;
};

class TXAlarm;

// A block that writes what reaches it as "Name:text" into its error alarm (when it has one), and
// records it.
class TTestBlock : public TXLangBlockBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TTestBlock(TComponent *AOwner = nullptr);
    ~TTestBlock() override;
    void DoLangError(const QString &Text) override;
    QStringList Errors() const;
    TXAlarm *AlarmError = nullptr;

private:
    mutable std::mutex m_lock;
    QStringList m_errors;
};

// A rung that counts its runs and may raise.
class TCountRung : public TXLangBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TCountRung(TComponent *AOwner = nullptr) : TXLangBase(AOwner) {}
    bool IsRung() const override { return true; }
    void Run() override;
    int Runs = 0;
    bool Raise = false;
    std::function<void()> OnRun;
};

// Operands and operators of Text, separated by blanks, into Bracket: numbers become number
// constants, 'text' string constants, 0x.. hexadecimal constants, "( ... )" nested brackets,
// "Ref:Object.Property" property references (Object found below Root), and the operator texts
// (+ - * / > < = <> <= >= and or not startwith justtext justnumber totext tonumber setbit
// resetbit getbit) operators.
void FillBracket(TXLangBracket *Bracket, const QString &Text, TFmxObject *Root = nullptr);
// A bracket holding Text, evaluated on its own; its result.
QVariant EvaluateText(const QString &Text);

// Block1 > RungEx<n>: result reference to Target.Property, "=" glyph, main bracket Bracket<n>
// filled from Text. Names follow the pattern of a designed program.
TXLangRungEx *AddEqualRung(TXLangBlockBase *Block, int Number, TFmxObject *Target, const QString &Property,
                           const QString &Text);
// Block > RungMet<n>: result reference to Target.Property, "=" glyph, method reference MetRef<n>
// to Object.Method with one bracket per text in Arguments.
TXLangRungMet *AddMethodRung(TXLangBlockBase *Block, int Number, TFmxObject *Target, const QString &Property,
                             TFmxObject *Object, const QString &Method, const QStringList &Arguments);
// The direct visual children of Parent that are T.
template <class T>
QList<T *> ChildrenOf(TFmxObject *Parent)
{
    QList<T *> list;
    for (TFmxObject *child : Parent->ChildList())
        if (T *t = qobject_cast<T *>(child))
            list.append(t);
    return list;
}
// Every logic element below Root (Root included).
QList<TXLangBase *> LangElementsBelow(TFmxObject *Root);
// The run start of a scheme for Root's tree: IRInitialize, then IRAfterRun, on every element.
void StartRun(TFmxObject *Root);
