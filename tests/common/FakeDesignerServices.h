/*
 * Stands in for the designer's dialogs while object code is tested. Constructing the fake makes it
 * the current designer services, so a request from the code under test arrives at one of the
 * overrides, which hands it to the matching operation. That operation stores the request and
 * returns what the test's Answer gives, or no value at all. A test therefore sets its Answer
 * functions first, runs the code, and then looks at the recorded requests. Destroying the fake
 * puts the earlier services back.
 */
#pragma once
// Designer services for object tests: installed for the fake's lifetime, it records every request
// and answers with the test's Answer functions (nothing where a test sets none). For tests that
// link the core library.
#include "DesignerServices.h"
#include <QList>

class TFakeDesignerServices : public TDesignerServices
{
public:
    // SetDesignerServices returns the services it replaces. Fakes may be nested, but must then be
    // destroyed in reverse order, or an outdated pointer is put back.
    TFakeDesignerServices() : m_previous(SetDesignerServices(this)) {}
    ~TFakeDesignerServices() override { SetDesignerServices(m_previous); }
    // A copy would put the earlier services back in its destructor while the original fake is
    // still in use.
    TFakeDesignerServices(const TFakeDesignerServices &) = delete;
    TFakeDesignerServices &operator=(const TFakeDesignerServices &) = delete;

    // R is the result and Q the request of one kind of dialog. An empty optional is the answer for
    // "no result".
    template <typename R, typename Q> struct TOperation
    {
        QList<Q> Requests;
        std::function<std::optional<R>(const Q &)> Answer;
        std::optional<R> Call(const Q &Request)
        {
            // The request is recorded before Answer runs, so it is counted even without an answer,
            // and an Answer function already finds it as the last entry.
            Requests.append(Request);
            // Calling an empty std::function would throw, so a test need only set the answers it
            // cares about.
            return Answer ? Answer(Request) : std::nullopt;
        }
    };

    TOperation<TObjectListResult, TObjectListRequest> ObjectLists;
    TOperation<QString, TSelectInListRequest> SelectInLists;
    TOperation<TPropertyPick, TObjectPropertyListRequest> ObjectPropertyLists;
    TOperation<TPropertyPick, TObjectObjectListRequest> ObjectObjectLists;
    TOperation<TMethodPick, TObjectMethodListRequest> ObjectMethodLists;
    TOperation<QString, TObjectEventListRequest> ObjectEventLists;
    // The three file dialogs share one request type; separate operations let a test see which of
    // them was asked for.
    TOperation<QString, TFileDialogRequest> OpenFiles;
    TOperation<QString, TFileDialogRequest> SaveFiles;
    TOperation<QString, TFileDialogRequest> SelectFolders;
    TOperation<QString, TTextEditRequest> TextEdits;
    TOperation<QList<TRegisterRow>, TRegistersListRequest> RegistersLists;
    // This service returns nothing, so a plain list of requests is enough.
    QList<TTagGroupListRequest> TagGroupLists;
    TOperation<TJsonWizardResult, TJsonWizardRequest> JsonWizards;
    TOperation<TConnectionEditorResult, TConnectionEditorRequest> ConnectionEditors;
    TOperation<QString, TQueryBuilderRequest> QueryBuilders;
    TOperation<QString, TSvgLoaderRequest> SvgLoaders;

    std::optional<TObjectListResult> ObjectList(const TObjectListRequest &R) override { return ObjectLists.Call(R); }
    std::optional<QString> SelectInList(const TSelectInListRequest &R) override { return SelectInLists.Call(R); }
    std::optional<TPropertyPick> ObjectPropertyList(const TObjectPropertyListRequest &R) override
    {
        return ObjectPropertyLists.Call(R);
    }
    std::optional<TPropertyPick> ObjectObjectList(const TObjectObjectListRequest &R) override
    {
        return ObjectObjectLists.Call(R);
    }
    std::optional<TMethodPick> ObjectMethodList(const TObjectMethodListRequest &R) override
    {
        return ObjectMethodLists.Call(R);
    }
    std::optional<QString> ObjectEventList(const TObjectEventListRequest &R) override { return ObjectEventLists.Call(R); }
    std::optional<QString> OpenFile(const TFileDialogRequest &R) override { return OpenFiles.Call(R); }
    std::optional<QString> SaveFile(const TFileDialogRequest &R) override { return SaveFiles.Call(R); }
    std::optional<QString> SelectFolder(const TFileDialogRequest &R) override { return SelectFolders.Call(R); }
    std::optional<QString> EditText(const TTextEditRequest &R) override { return TextEdits.Call(R); }
    std::optional<QList<TRegisterRow>> RegistersList(const TRegistersListRequest &R) override
    {
        return RegistersLists.Call(R);
    }
    void TagGroupList(const TTagGroupListRequest &R) override { TagGroupLists.append(R); }
    std::optional<TJsonWizardResult> JsonWizard(const TJsonWizardRequest &R) override { return JsonWizards.Call(R); }
    std::optional<TConnectionEditorResult> ConnectionEditor(const TConnectionEditorRequest &R) override
    {
        return ConnectionEditors.Call(R);
    }
    std::optional<QString> QueryBuilder(const TQueryBuilderRequest &R) override { return QueryBuilders.Call(R); }
    std::optional<QString> SvgLoader(const TSvgLoaderRequest &R) override { return SvgLoaders.Call(R); }

private:
    // Not owned, only kept for the destructor. As the last member it is initialized last, so the
    // operations above already exist when the constructor installs the fake.
    TDesignerServices *m_previous;
};
