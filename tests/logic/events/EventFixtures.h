#pragma once
// Running projects for the event and link tests: a window that loads a project text and runs its
// phases, objects the projects use (a target that raises, an object with events, a value that
// runs its links when it changes), and the text of rungs and links built from a short expression.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Shapes.h"
#include "XLangEvent.h"

#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>

class TTestMainForm;
class TXScheme;
class TXAlarm;

// A published Run that raises "target failed" (on the thread it is called on, recorded).
class TRaisingTarget : public TRectangle
{
    Q_OBJECT
public:
    explicit TRaisingTarget(TComponent *AOwner = nullptr) : TRectangle(AOwner) {}
    Q_INVOKABLE void Run();
    std::thread::id CallThread() const;

private:
    std::atomic<std::thread::id> m_call{};
};

// Two events, in this order, and a design interface.
class TEventSource : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
    Q_PROPERTY(TXLangEvent OnRangeError READ OnRangeError WRITE SetOnRangeError STORED false)
public:
    explicit TEventSource(TComponent *AOwner = nullptr);
    ~TEventSource() override;
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXLangEvent OnChangeValue() const { return FOnChangeValue.Get(); }
    void SetOnChangeValue(const TXLangEvent &Value) { FOnChangeValue.Set(Value); }
    TXLangEvent OnRangeError() const { return FOnRangeError.Get(); }
    void SetOnRangeError(const TXLangEvent &Value) { FOnRangeError.Set(Value); }

private:
    TXEventField FOnChangeValue, FOnRangeError;
    TDesignImplClass *FDsignImplObject;
};

// A value as an operator control holds it: the link value is Value, and a change of it (from a
// user, a link or logic) runs the object's links. Kind "I", "O" or "IO" tells which way values
// may travel (the design flags dtValueIn / dtValueOut). UI thread.
class TLinkedValue : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QString Kind READ Kind WRITE SetKind)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TLinkedValue(TComponent *AOwner = nullptr);
    ~TLinkedValue() override;

    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &Value);
    QString Kind() const { return m_kind; }
    void SetKind(const QString &Value) { m_kind = Value; }
    // A property that is not the link value: changing it runs no links.
    QString Text() const { return m_text; }
    void SetText(const QString &Value) { m_text = Value; }
    // How often a link wrote the value, and what it wrote last.
    int LinkWrites() const { return m_linkWrites; }
    // The object this one was told it is linked with.
    TFmxObject *LinkedTo() const { return m_linkedTo; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    void IRSetLinkToObject(TFmxObject *Value) override { m_linkedTo = Value; }
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override { return m_value; }

private:
    QVariant m_value;
    QString m_kind = QStringLiteral("IO");
    QString m_text;
    int m_linkWrites = 0;
    TFmxObject *m_linkedTo = nullptr;
    TDesignImplClass *FDsignImplObject;
};

void RegisterEventFixtures();

// A window running one project.
class TRunningProject
{
public:
    // Loads Text, runs the prepare phase and waits for the connect phase (serving the UI calls of
    // its pool thread meanwhile).
    explicit TRunningProject(const QString &Text);
    ~TRunningProject();
    TTestMainForm *Window() const { return m_window.get(); }
    TXScheme *Scheme() const;
    TFmxObject *Find(const QString &Name) const;
    template <class T>
    T *Get(const QString &Name) const
    {
        return qobject_cast<T *>(Find(Name));
    }
    // The error alarm's lines without their time.
    QStringList Errors() const;
    // The F key (1 to 5) let go on the run window.
    void PressF(int Number);
    // Prepare and connect again, as a second run of the same objects.
    void RunAgain();

private:
    std::unique_ptr<TTestMainForm> m_window;
};

// The project text "object Main: TXScheme" with an error alarm ErrAlarm and Body inside.
QString SchemeText(const QString &Body);
// "object Name: Class" with the property lines and the inner objects.
QString ObjectText(const QString &Name, const QString &Class, const QStringList &Lines, const QString &Inner = {});
// An event command binding Event of its parent to Target.Command.
QString EventCommandText(const QString &Name, const QString &Event, const QString &Target, const QString &Command);
// The elements of a bracket for Expression, as the rung tests write them: numbers, 'texts',
// operators (+ - * / startwith justnumber), Ref:Object.Property (observed with a trailing "+O").
// Element names end in Prefix and a running number.
QString BracketText(const QString &Name, const QString &Roles, const QString &Expression, const QString &Prefix);
// A property reference; Roles "[lbResultRef]" or empty.
QString PropRefText(const QString &Name, const QString &Object, const QString &Property, const QString &Roles = {},
                    bool Observed = false);
// An Equal rung Target.Property = ( Expression ) named RungEx<N>.
QString EqualRungText(int N, const QString &Target, const QString &Property, const QString &Expression);
// A Method Call rung Target.Property = Object.Method( Argument ) named RungMet<N> (Argument may be
// empty: no argument).
QString MethodRungText(int N, const QString &Target, const QString &Property, const QString &Object,
                       const QString &Method, const QString &Argument);
