/*
 * Builds the two surroundings in which a linked control is tested. Attach places a control by hand
 * in a small layout with a link to target, while TLinkedGaugeRun loads a whole scheme from text
 * into a run window and keeps its active scheme for lookups by name.
 */
#include "OperatorControlFixtures.h"
#include "DesignImplClass.h"
#include "XProject.h"
#include "XScene.h"

void OperatorControlFixture::Attach(TControl *Control, const QString &Name, double Width, double Height)
{
    root->SetSize(300, 200);
    Control->SetParent(root);
    Control->SetName(Name);
    Control->SetBounds(10, 10, Width, Height);
    auto *link = new TXLinkToValue(&owner);
    link->SetParent(Control);
    link->SetToObject(target);
    link->IRAfterRun();
    if (IDesignInterface *design = GetDesignInterface(Control))
        design->IDGetDesignImplementObject()->AddAllLinkToValue(Control);
}

TXLangEvent OperatorControlFixture::Note(const char *What)
{
    return TXLangEvent(nullptr, [this, What] {
        log << QString::fromLatin1(What) + QLatin1Char('=') + target->Value().toString();
    });
}

TLinkedGaugeRun::TLinkedGaugeRun(const QString &Control, const QString &Properties)
    : Window(std::make_unique<TTestMainForm>())
{
    // Properties lands directly in front of the Link1 line, so each of its lines brings its own
    // indent and a closing newline.
    const QString text = QStringLiteral(R"(object Main: TXScheme
  Width = 640
  Height = 480
  object %1
%2    object Link1: TXLinkToValue
      ToObject = GaugeC1
    end
  end
  object GaugeC1: TXGaugeC
    ValueMax = 100.000000000000000000
    ValueMin = 0
    Position.X = 200
    Width = 180
    Height = 180
  end
end
)").arg(Control, Properties);
    Window->loadScheme(text);
    Scheme = Window->TestMainProject()->MainScene()->ActiveScheme();
}

TLinkedGaugeRun::~TLinkedGaugeRun()
{
    // The scheme closes while Window still exists, since members are destroyed after this body.
    if (Scheme)
        Scheme->Close();
}
