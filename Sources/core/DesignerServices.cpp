/*
 * Gives the designer's window operations a default that answers nothing, and keeps the one pointer
 * through which callers reach an installed implementation. An implementation derives from
 * TDesignerServices and overrides the operations it offers; SetDesignerServices stores it in
 * g_services and DesignerServices hands it out. PickReferencedProperty shows the whole path: it
 * takes the services, finds the asker's scheme, fills a request and passes the answer on
 * unchanged.
 */
#include "DesignerServices.h"
#include "Exception.h"
#include "FmxObject.h"
#include "ObjectLookup.h"
#include "Control.h"

namespace {
// Installed at start-up before any worker thread, read on the UI thread only.
TDesignerServices *g_services = nullptr;
} // namespace

// Keeps the order and any duplicates of Values; sorting is left to the request's Sorted flag. The
// texts "b", "a" give two items in that order, each with an empty ExtText and ImageIndex -1.
QList<TSelectInListItem> TSelectInListRequest::ItemsOf(const QStringList &Values)
{
    QList<TSelectInListItem> Items;
    Items.reserve(Values.size());
    for (const QString &Value : Values)
        Items.append({Value, QString(), -1});
    return Items;
}

TDesignerServices::~TDesignerServices() = default;

std::optional<TObjectListResult> TDesignerServices::ObjectList(const TObjectListRequest &)
{
    return std::nullopt;
}

std::optional<QString> TDesignerServices::SelectInList(const TSelectInListRequest &)
{
    return std::nullopt;
}

std::optional<TPropertyPick> TDesignerServices::ObjectPropertyList(const TObjectPropertyListRequest &)
{
    return std::nullopt;
}

std::optional<TPropertyPick> TDesignerServices::ObjectObjectList(const TObjectObjectListRequest &)
{
    return std::nullopt;
}

std::optional<TMethodPick> TDesignerServices::ObjectMethodList(const TObjectMethodListRequest &)
{
    return std::nullopt;
}

std::optional<QString> TDesignerServices::ObjectEventList(const TObjectEventListRequest &)
{
    return std::nullopt;
}

std::optional<QString> TDesignerServices::OpenFile(const TFileDialogRequest &)
{
    return std::nullopt;
}

std::optional<QString> TDesignerServices::SaveFile(const TFileDialogRequest &)
{
    return std::nullopt;
}

std::optional<QString> TDesignerServices::SelectFolder(const TFileDialogRequest &)
{
    return std::nullopt;
}

std::optional<QString> TDesignerServices::EditText(const TTextEditRequest &)
{
    return std::nullopt;
}

std::optional<QList<TRegisterRow>> TDesignerServices::RegistersList(const TRegistersListRequest &)
{
    return std::nullopt;
}

// The default never calls FillTree, so a caller must not rely on anything that function does
// besides filling the tree.
void TDesignerServices::TagGroupList(const TTagGroupListRequest &) {}

std::optional<TJsonWizardResult> TDesignerServices::JsonWizard(const TJsonWizardRequest &)
{
    return std::nullopt;
}

std::optional<TConnectionEditorResult> TDesignerServices::ConnectionEditor(const TConnectionEditorRequest &)
{
    return std::nullopt;
}

std::optional<QString> TDesignerServices::QueryBuilder(const TQueryBuilderRequest &)
{
    return std::nullopt;
}

std::optional<QString> TDesignerServices::SvgLoader(const TSvgLoaderRequest &)
{
    return std::nullopt;
}

TDesignerServices *DesignerServices()
{
    return g_services;
}

// Takes no ownership and deletes nothing. The returned pointer lets a temporary installer, such as
// a test, put the former services back.
TDesignerServices *SetDesignerServices(TDesignerServices *Services)
{
    TDesignerServices *Previous = g_services;
    g_services = Services;
    return Previous;
}

// A lookup that throws Exception counts as being outside a scheme; unrelated exception types still
// reach the caller.
TFmxObject *PickerScheme(TFmxObject *Obj)
{
    try {
        return Obj ? GetSchemeControl(Obj) : nullptr;
    } catch (const Exception &) {
        return nullptr;
    }
}

std::optional<TPropertyPick> PickReferencedProperty(TFmxObject *Asker, TFmxObject *Current, const QString &Property,
                                                    const QString &Caption)
{
    TDesignerServices *Services = DesignerServices();
    TFmxObject *Scheme = PickerScheme(Asker);
    // A null Asker gives a null Scheme, so this test also guards the Asker->Name() call below.
    if (!Services || !Scheme)
        return std::nullopt;
    TObjectPropertyListRequest Request;
    if (!Caption.isEmpty())
        Request.Caption = Caption;
    Request.ShowAllPropertiesBox = true;
    Request.MethodDeepLevel = 3;
    Request.ExcludeComponentNames = Asker->Name();
    // Without a current object Property is ignored too, and both defaults stay empty.
    if (Current) {
        Request.DefaultObjectName = Current->Name();
        Request.DefaultPropertyName = Property;
    }
    Request.BaseFMXObject = Scheme;
    return Services->ObjectPropertyList(Request);
}
