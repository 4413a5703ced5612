#pragma once
// The designer's answers to the services the objects ask for (DesignerServices.h): each operation
// creates its window, fills it from the request, shows it modally, reads it on "Ok" and frees it.
#include "DesignerServices.h"

class TDesignerWindows : public TDesignerServices
{
public:
    std::optional<TObjectListResult> ObjectList(const TObjectListRequest &Request) override;
    std::optional<QString> SelectInList(const TSelectInListRequest &Request) override;
    std::optional<TPropertyPick> ObjectPropertyList(const TObjectPropertyListRequest &Request) override;
    std::optional<TPropertyPick> ObjectObjectList(const TObjectObjectListRequest &Request) override;
    std::optional<TMethodPick> ObjectMethodList(const TObjectMethodListRequest &Request) override;
    std::optional<QString> ObjectEventList(const TObjectEventListRequest &Request) override;
    std::optional<QString> OpenFile(const TFileDialogRequest &Request) override;
    std::optional<QString> SaveFile(const TFileDialogRequest &Request) override;
    std::optional<QString> SelectFolder(const TFileDialogRequest &Request) override;
    std::optional<QList<TRegisterRow>> RegistersList(const TRegistersListRequest &Request) override;
    void TagGroupList(const TTagGroupListRequest &Request) override;
    // The general string editor (StringEditForm.h).
    std::optional<QString> EditText(const TTextEditRequest &Request) override;
    // The JSON wizard (JsonTestForm.h), the connection editor (DatabaseConnectForm.h) and the
    // query builder (QueryBuilderForm.h).
    std::optional<TJsonWizardResult> JsonWizard(const TJsonWizardRequest &Request) override;
    std::optional<TConnectionEditorResult> ConnectionEditor(const TConnectionEditorRequest &Request) override;
    std::optional<QString> QueryBuilder(const TQueryBuilderRequest &Request) override;
    // The SVG loader (SvgLoadForm.h).
    std::optional<QString> SvgLoader(const TSvgLoaderRequest &Request) override;
};

// A filter in the "Description|*.a;*.b|Description|*.*" notation as a file dialog's filter
// ("Description (*.a *.b);;Description (*.*)").
QString FileDialogFilter(const QString &Filter);
