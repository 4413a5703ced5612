#pragma once
// Objects and a binding module that the script tests drive, and a helper that compiles and runs.
#include "ScriptEngine.h"
#include "SetType.h"
#include <QObject>
#include <QThread>
#include <QVariant>

class TTestPoint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double X READ X WRITE SetX)
    Q_PROPERTY(double Y READ Y WRITE SetY)
public:
    using QObject::QObject;
    double X() const { return m_x; }
    void SetX(double v) { m_x = v; }
    double Y() const { return m_y; }
    void SetY(double v) { m_y = v; }

private:
    double m_x = 0, m_y = 0;
};

namespace TestMarks {
Q_NAMESPACE
enum class TMark { mkFirst, mkSecond, mkThird };
Q_ENUM_NS(TMark)
} // namespace TestMarks
using TTestMarks = TSet<TestMarks::TMark, 64>;

class TTestControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TTestPoint *Position READ Position)
    Q_PROPERTY(TKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(QVariant Data READ Data WRITE SetData)
    Q_PROPERTY(int ReadOnly READ Value)
    Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(TTestPoint *NoPoint READ NoPoint)
    Q_PROPERTY(TTestMarks Marks READ Marks WRITE SetMarks)
public:
    enum TKind { tkFirst, tkSecond, tkThird };
    Q_ENUM(TKind)

    explicit TTestControl(QObject *parent = nullptr) : QObject(parent), m_position(new TTestPoint(this)) {}
    int Value() const { return m_value; }
    void SetValue(int v)
    {
        m_value = v;
        SetterThread = QThread::currentThread();
    }
    QString Text() const { return m_text; }
    void SetText(const QString &v) { m_text = v; }
    TTestPoint *Position() const { return m_position; }
    TKind Kind() const { return m_kind; }
    void SetKind(TKind k) { m_kind = k; }
    QVariant Data() const { return m_data; }
    void SetData(const QVariant &v) { m_data = v; }
    bool Flag() const { return m_flag; }
    void SetFlag(bool v) { m_flag = v; }
    qint64 Big() const { return m_big; }
    void SetBig(qint64 v) { m_big = v; }
    TTestPoint *NoPoint() const { return nullptr; }
    TTestMarks Marks() const { return m_marks; }
    void SetMarks(const TTestMarks &v) { m_marks = v; }

    Q_INVOKABLE int Add(int a, int b) { return a + b; }
    Q_INVOKABLE void Start() { ++StartCount; }
    Q_INVOKABLE bool Eof() const { return StartCount >= 3; }
    Q_INVOKABLE QString Join(const QString &a, const QVariant &b) { return a + QLatin1Char('|') + b.toString(); }

    // Called by the binding module.
    void Reset() { m_value = 0; m_text.clear(); }

    int StartCount = 0;
    QThread *SetterThread = nullptr;

private:
    int m_value = 0;
    QString m_text;
    TTestPoint *m_position;
    TKind m_kind = tkFirst;
    QVariant m_data;
    bool m_flag = false;
    qint64 m_big = 0;
    TTestMarks m_marks;
};

class TTestDerived : public TTestControl
{
    Q_OBJECT
public:
    using TTestControl::TTestControl;
    int ExtraCalls = 0;
};

// Registers the two test binding modules (TTestControl, and TTestDerived inheriting its methods by
// ancestor name) and records what their handlers saw.
struct TTestCall
{
    QString ClassName;
    QString Method;
    QVariantList Params;
};
void RegisterTestModules();
QList<TTestCall> &TestCalls();

// A fresh engine with the test modules and the given objects, compiled from Source; the test fails
// on a compile error.
class TTestScript
{
public:
    explicit TTestScript(const QString &Source, const QList<QPair<QString, QObject *>> &Objects = {});
    TScriptEngine Engine;
    bool Compiled = false;
    // Runs and answers the global variable R.
    QVariant RunR();
};
