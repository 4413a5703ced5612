#include "XSchemeCall.h"
#include "CoreRegistries.h"
#include "DesignerServices.h"
#include "DrawingHelpers.h"
#include "Exception.h"
#include "PopUpMenuForm.h"
#include "Strings.h"
#include "TestMainForm.h"
#include "TextHelpers.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XValue.h"
#include "GuardedPtr.h"
#include <QFileInfo>
#include <QScopeGuard>

namespace {

TXScheme *ActiveSchemeOf(const TTestMainForm *Form)
{
    TXProject *project = Form ? Form->TestMainProject() : nullptr;
    TXScene *scene = project ? project->MainScene() : nullptr;
    return scene ? scene->ActiveScheme() : nullptr;
}

} // namespace

TXSchemeCall::TXSchemeCall(TComponent *AOwner) : TXFixedBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetTabStop(false);
    FDsignImplObject->DeferIcon(this);
    TStringList *quick = FDsignImplObject->IDGetFastPropertyes();
    for (const char *name : {"FileName", "Result", "Param1", "Param2", "Param3"})
        quick->Add(QString::fromLatin1(name));
}

TXSchemeCall::~TXSchemeCall()
{
    delete FDsignImplObject;
}

QString TXSchemeCall::CalledFileName() const
{
    return ExpandProjectPath(AddTrailingBackslash(FFilePath) + ChangeFileExt(FFileName, QStringLiteral("xPrj")));
}

void TXSchemeCall::ShowModal()
{
    const QString full = CalledFileName();
    if (!QFileInfo(full).isFile())
        throw Exception(full + QStringLiteral(" Not Found."));

    // The called project moves the folder of "@" paths to its own while it runs; the calling
    // project's paths mean its own folder again afterwards.
    const QString callerFolder = ProjectFolder();
    auto *form = new TTestMainForm();
    FTestForm = form;
    FOpenForms.append(form);
    // The call object may go while the window is open (its project freed from inside the
    // called one): it is not touched when the modal loop returns.
    const TGuardedPtr<TXSchemeCall> self(this);
    const auto finish = qScopeGuard([self, form, callerFolder] {
        if (self) {
            if (self->FTestForm == form)
                self->FTestForm = nullptr;
            self->FOpenForms.removeAll(form);
        }
        delete form;
        SetProjectFolder(callerFolder);
        // A close of the calling scheme that waited for this call comes back now.
        if (self)
            if (auto *scheme = qobject_cast<TXScheme *>(self->Owner()))
                scheme->SchemeCallReturned();
    });

    if (TXProject *project = form->TestMainProject()) {
        project->SetRunWindowProject(true);
        project->OnLoadParameters = [this](TXProject *Sender) { LoadParameters(Sender); };
    }
    // A project that does not load is no call: the caller learns why, as for a missing file,
    // instead of an empty window and the result of an earlier call.
    if (!form->loadFromFile(full))
        throw Exception(full + QStringLiteral(" Not Loaded: ") + form->TestMainProject()->LoadError());
    form->OnHide = [self](TFmxObject *) {
        if (self)
            self->FOnClose.Fire();
    };
    if (TXScheme *scheme = ActiveSchemeOf(form)) {
        scheme->SetOnResult(FOnResult.Get());
        scheme->SetSchemeCaller(this);
    }
    form->ShowModal();
    if (!self)
        return;
    if (TXScheme *scheme = ActiveSchemeOf(form))
        FResult = scheme->Result();
}

bool TXSchemeCall::CloseOpenCalls(const TComponent *Owner)
{
    QList<TGuardedPtr<TTestMainForm>> forms;
    for (int i = 0; Owner && i < Owner->ComponentCount(); ++i)
        if (auto *call = qobject_cast<TXSchemeCall *>(Owner->Components(i)))
            forms += call->FOpenForms;
    // Newest first: an inner loop has to end before the one it runs in can.
    for (qsizetype i = forms.size() - 1; i >= 0; --i)
        if (forms[i])
            forms[i]->Close();
    return !forms.isEmpty();
}

bool TXSchemeCall::HasOpenCalls(const TComponent *Owner)
{
    for (int i = 0; Owner && i < Owner->ComponentCount(); ++i)
        if (auto *call = qobject_cast<TXSchemeCall *>(Owner->Components(i)))
            if (!call->FOpenForms.isEmpty())
                return true;
    return false;
}

void TXSchemeCall::LoadParameters(TXProject *Sender)
{
    TXScene *scene = Sender ? Sender->MainScene() : nullptr;
    if (TXScheme *scheme = scene ? scene->ActiveScheme() : nullptr) {
        scheme->SetParam1(FParam1);
        scheme->SetParam2(FParam2);
        scheme->SetParam3(FParam3);
    }
}

QString TXSchemeCall::IDGetShortInfo()
{
    return Name() + QStringLiteral(" Call > ") + FFileName;
}

void TXSchemeCall::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

bool TXSchemeCall::IDClickPropertyButton(const QString &Value)
{
    // FilePath is a folder: the designer's folder dialog serves it.
    if (Value.compare(QLatin1String("FileName"), Qt::CaseInsensitive) != 0)
        return FDsignImplObject->IDClickPropertyButton(Value);
    TDesignerServices *services = DesignerServices();
    if (!services)
        return true;
    TFileDialogRequest request;
    request.Filter = QStringLiteral(" Files (*.xPrj)|*.xPrj|All files (*.*)|*.*");
    request.FileName = CalledFileName();
    const std::optional<QString> chosen = services->OpenFile(request);
    if (!chosen || chosen->isEmpty())
        return true;
    const QFileInfo info(*chosen);
    FFilePath = ProjectRelativeFolder(AddTrailingBackslash(info.absolutePath()), FFilePath);
    FFileName = info.fileName();
    return true;
}

void TXSchemeCall::IDDoAfterNew()
{
    SetSize(20, 20);
    SetHitTest(true);
}

void TXSchemeCall::IRAfterRun()
{
    SetVisible(false);
}

void TXSchemeCall::AfterPaint()
{
    TXFixedBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
