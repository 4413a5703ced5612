/*
 * Builds small projects as text, runs them in a test window and supplies the objects they need.
 * The text functions nest: the rung builders combine brackets and property references, these end
 * in ObjectText, and SchemeText puts the result under a scheme with an error alarm.
 * TRunningProject loads such a text, waits until its start has finished and then finds objects by
 * the names the text gave them. RegisterEventFixtures has to run before a text that uses the
 * fixture classes is loaded.
 */
#include "EventFixtures.h"

#include "ClassRegistry.h"
#include "Exception.h"
#include "TestMainForm.h"
#include "XAlarm.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QHash>

// --- test objects

void TRaisingTarget::Run()
{
    // Stored before the throw, which leaves the method at once.
    m_call = std::this_thread::get_id();
    throw Exception(QStringLiteral("target failed"));
}

// Before the first Run this is the default id, which equals no running thread's id.
std::thread::id TRaisingTarget::CallThread() const { return m_call.load(); }

TEventSource::TEventSource(TComponent *AOwner) : TRectangle(AOwner), FDsignImplObject(new TDesignImplClass(this)) {}

// The helper is held by a plain pointer, so the object that created it must also delete it.
TEventSource::~TEventSource() { delete FDsignImplObject; }

TLinkedValue::TLinkedValue(TComponent *AOwner) : TRectangle(AOwner), FDsignImplObject(new TDesignImplClass(this)) {}

TLinkedValue::~TLinkedValue() { delete FDsignImplObject; }

void TLinkedValue::SetValue(const QVariant &Value)
{
    // An equal value ends here, which stops a two-way link from running in circles: Left gets 5,
    // Right gets 5, and the write back to Left finds 5 already there.
    if (Value == m_value)
        return;
    // Stored before the links run, because they read the new value back through IRGetLinkToValue.
    m_value = Value;
    // While the project text is being loaded the value is kept but no links run.
    if (!IsLoading())
        FDsignImplObject->AllLinkValueRun(this);
}

TPelmarkTypes TLinkedValue::IDGetDesignType()
{
    // "IO" sets both flags, "I" or "O" one of them, and an empty kind leaves the set empty.
    TPelmarkTypes types;
    if (m_kind.contains(QLatin1Char('I')))
        types.Include(TPelmarkType::dtValueIn);
    if (m_kind.contains(QLatin1Char('O')))
        types.Include(TPelmarkType::dtValueOut);
    return types;
}

void TLinkedValue::IRSetLinkToValue(const QVariant &value)
{
    // Counted before SetValue, so a link that writes an equal value is counted as well.
    ++m_linkWrites;
    SetValue(value);
}

void RegisterEventFixtures()
{
    RegisterClass<TRaisingTarget>();
    RegisterClass<TEventSource>();
    RegisterClass<TLinkedValue>();
}

// --- the running project

TRunningProject::TRunningProject(const QString &Text) : m_window(std::make_unique<TTestMainForm>())
{
    m_window->loadScheme(Text);
    // Throwing here leaves no half-built project behind: the window is already held by m_window
    // and is destroyed with it.
    if (!Scheme())
        throw Exception(QStringLiteral("the project text did not load"));
    // OnStart blocks may still be at work until this returns, so tests can read results straight
    // after construction.
    m_window->TestMainProject()->MainScene()->WaitConnectTask();
}

// Defined here because the header just declares TTestMainForm, and unique_ptr needs the complete
// type to delete it.
TRunningProject::~TRunningProject() = default;

TXScheme *TRunningProject::Scheme() const { return m_window->TestMainProject()->MainScene()->ActiveScheme(); }

TFmxObject *TRunningProject::Find(const QString &Name) const
{
    // Gives null for an unknown name, and Get also gives null when the object has another class.
    return qobject_cast<TFmxObject *>(Scheme()->FindComponent(Name));
}

QStringList TRunningProject::Errors() const
{
    QStringList lines;
    if (auto *alarm = Get<TXAlarm>(QStringLiteral("ErrAlarm")))
        for (const QString &line : alarm->History())
            lines << line.mid(11); // " hh.mm.zzz "
    return lines;
}

void TRunningProject::PressF(int Number)
{
    // Virtual key codes for the F keys start at 112, so 1 gives 112 (F1) and 5 gives 116 (F5).
    int key = 111 + Number;
    QChar ch;
    m_window->KeyUp(key, ch, {});
}

void TRunningProject::RunAgain()
{
    // Nothing is loaded again, so pointers a test got earlier stay valid.
    m_window->TestMainProject()->ScemeAfterLoad();
    m_window->TestMainProject()->MainScene()->WaitConnectTask();
}

// --- texts

QString SchemeText(const QString &Body)
{
    // The alarm stands before Body, and AlarmError refers to it by name. The observer link test
    // replaces the Height line by its exact text, spaces included, so a change here must be made
    // there too.
    return QStringLiteral("object Main: TXScheme\n  AlarmError = ErrAlarm\n  Width = 400\n  Height = 300\n"
                          "  object ErrAlarm: TXAlarm\n  end\n")
        + Body + QStringLiteral("end\n");
}

QString ObjectText(const QString &Name, const QString &Class, const QStringList &Lines, const QString &Inner)
{
    QString text = QStringLiteral("object %1: %2\n").arg(Name, Class);
    for (const QString &line : Lines)
        text += QStringLiteral("  ") + line + QLatin1Char('\n');
    return text + Inner + QStringLiteral("end\n");
}

QString EventCommandText(const QString &Name, const QString &Event, const QString &Target, const QString &Command)
{
    return ObjectText(Name, QStringLiteral("TXEventCommad"),
                      {QStringLiteral("EventName = '%1'").arg(Event), QStringLiteral("RefObject = %1").arg(Target),
                       QStringLiteral("RefCommand = '%1'").arg(Command)});
}

QString PropRefText(const QString &Name, const QString &Object, const QString &Property, const QString &Roles,
                    bool Observed)
{
    QStringList lines{QStringLiteral("ToObject = ") + Object, QStringLiteral("PropertyName = '%1'").arg(Property)};
    if (!Roles.isEmpty())
        lines.prepend(QStringLiteral("LangBaseTypes = ") + Roles);
    if (Observed)
        lines << QStringLiteral("PropObserver = oObserve");
    return ObjectText(Name, QStringLiteral("TXLangPropRef"), lines);
}

QString BracketText(const QString &Name, const QString &Roles, const QString &Expression, const QString &Prefix)
{
    static const QHash<QString, QString> operators{
        {"+", "moPlus"},           {"-", "moMinus"},          {"*", "moMul"}, {"/", "moDiv"},
        {"startwith", "moStartWith"}, {"justnumber", "boJustNumber"}};
    QString inner;
    int n = 0;
    for (const QString &token : Expression.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The number counts operators too: with prefix "_1_", the expression 2 + 3 becomes
        // Const_1_1, Op_1_2 and Const_1_3. Tokens are split at spaces, so a quoted text must not
        // contain one.
        const QString name = Prefix + QString::number(++n);
        if (operators.contains(token)) {
            inner += ObjectText(QStringLiteral("Op") + name, QStringLiteral("TXLangOperator"),
                                {QStringLiteral("MathOperation = ") + operators.value(token)});
        } else if (token.startsWith(QLatin1String("Ref:"))) {
            // For example, Ref:Gauge1.Level+O loses "Ref:" and "+O" and then splits at the first
            // dot into Gauge1 and Level, observed.
            QString path = token.mid(4);
            const bool observed = path.endsWith(QLatin1String("+O"));
            if (observed)
                path.chop(2);
            const int dot = path.indexOf(QLatin1Char('.'));
            inner += PropRefText(QStringLiteral("Ref") + name, path.left(dot), path.mid(dot + 1), {}, observed);
        } else if (token.startsWith(QLatin1Char('\''))) {
            inner += ObjectText(QStringLiteral("Const") + name, QStringLiteral("TXLangConstant"),
                                {QStringLiteral("ValueType = vString"), QStringLiteral("ConstantValue = ") + token});
        } else {
            inner += ObjectText(QStringLiteral("Const") + name, QStringLiteral("TXLangConstant"),
                                {QStringLiteral("ConstantValue = '%1'").arg(token)});
        }
    }
    QStringList lines;
    if (!Roles.isEmpty())
        lines << QStringLiteral("LangBaseTypes = ") + Roles;
    return ObjectText(Name, QStringLiteral("TXLangBracket"), lines, inner);
}

QString EqualRungText(int N, const QString &Target, const QString &Property, const QString &Expression)
{
    const QString n = QString::number(N);
    return ObjectText(QStringLiteral("RungEx") + n, QStringLiteral("TXLangRungEx"), {},
                      PropRefText(QStringLiteral("PropRef") + n, Target, Property, QStringLiteral("[lbResultRef]"))
                          + ObjectText(QStringLiteral("EqualDir") + n, QStringLiteral("TXLangEqualDir"), {})
                          + BracketText(QStringLiteral("Bracket") + n, QStringLiteral("[lbMainBracked]"), Expression,
                                        QLatin1Char('_') + n + QLatin1Char('_')));
}

QString MethodRungText(int N, const QString &Target, const QString &Property, const QString &Object,
                       const QString &Method, const QString &Argument)
{
    const QString n = QString::number(N);
    const QString arguments = Argument.isEmpty()
        ? QString()
        : BracketText(QStringLiteral("Arg") + n, {}, Argument, QLatin1Char('_') + n + QLatin1Char('_'));
    // The argument bracket goes inside the method reference, not beside it, and the target
    // reference has no result role, unlike in an Equal rung.
    return ObjectText(QStringLiteral("RungMet") + n, QStringLiteral("TXLangRungMet"), {},
                      PropRefText(QStringLiteral("PropRef") + n, Target, Property)
                          + ObjectText(QStringLiteral("EqualDir") + n, QStringLiteral("TXLangEqualDir"), {})
                          + ObjectText(QStringLiteral("MetRef") + n, QStringLiteral("TXLangMetRef"),
                                       {QStringLiteral("ToObject = ") + Object,
                                        QStringLiteral("MethodName = '%1'").arg(Method)},
                                       arguments));
}
