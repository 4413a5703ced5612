#pragma once
// What the graphics tests share: the designer's registries for one test, a project run in a run
// window as the runner runs it, and pixel measures.
#include "ClassRegistry.h"
#include "CoreRegistries.h"
#include "DesignerRegistries.h"
#include "GraphicsRegistration.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "TestMainForm.h"
#include "TestSupport.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include <QColor>
#include <QImage>
#include <memory>

#include <gtest/gtest.h>

// The designer's registries of every library the graphics tests link, for one test.
class TGraphicsDesigner : public TDesignerRegistries
{
public:
    TGraphicsDesigner()
        : TDesignerRegistries([] {
              RegisterHmiClasses();
              RegisterGraphicsClasses();
              RegisterLogicClasses();
          })
    {
    }
};

// A scheme text read into a run window and started as the runner does; the connect phase has
// ended when the constructor returns.
class TSchemeRun
{
public:
    explicit TSchemeRun(const QString &Text) : m_window(std::make_unique<TTestMainForm>())
    {
        m_window->loadScheme(Text);
        if (Scheme())
            m_window->TestMainProject()->MainScene()->WaitConnectTask();
    }
    ~TSchemeRun()
    {
        if (Scheme())
            Scheme()->Close();
    }
    TSchemeRun(const TSchemeRun &) = delete;
    TSchemeRun &operator=(const TSchemeRun &) = delete;

    TTestMainForm *Window() const { return m_window.get(); }
    TXScheme *Scheme() const { return m_window->TestMainProject()->MainScene()->ActiveScheme(); }
    template <class T>
    T *Get(const char *Name) const
    {
        return Scheme() ? qobject_cast<T *>(Scheme()->FindComponent(QString::fromLatin1(Name))) : nullptr;
    }

private:
    std::unique_ptr<TTestMainForm> m_window;
};

// "object Main: TXScheme" 400 x 300 around Body.
inline QString SchemeText(const QString &Body)
{
    return QStringLiteral("object Main: TXScheme\n  Width = 400\n  Height = 300\n") + Body + QStringLiteral("end\n");
}

// The perceived brightness of a pixel, 0 (black) to 255 (white).
inline int Brightness(const QImage &Image, int X, int Y)
{
    const QColor c = Image.pixelColor(X, Y);
    return (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000;
}

// How many pixels differ between two images of one size.
inline int DifferingPixels(const QImage &A, const QImage &B)
{
    if (A.size() != B.size())
        return A.width() * A.height();
    int n = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            n += A.pixel(x, y) != B.pixel(x, y);
    return n;
}

// How many pixels of Area are painted at all.
inline int PaintedPixels(const QImage &Image, const QRect &Area)
{
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            n += Image.pixelColor(x, y).alpha() > 0;
    return n;
}
