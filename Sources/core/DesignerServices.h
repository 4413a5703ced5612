#pragma once
// The designer's windows as the objects of every library open them: the pickers of objects,
// properties, sub-objects, methods, events and list entries, the file dialogs, and the windows of
// the register communicators. The libraries below the designer never include a designer header;
// they describe the window they want in a request record (whose fields are the window's settings)
// and read the result.
//
// The designer installs its services at start-up (RegisterDesignerServices), before any worker
// thread; the runner installs none, and then DesignerServices() is null and the callers do nothing.
// Object tests install a recording fake. Every operation runs on the UI thread, shows its window
// modally and returns when it is closed.
//
// Each operation answers nothing when the window was cancelled, and also when it was closed with
// "Ok" but without a chosen row (a filter can enable "Ok" with no row selected): a caller then
// changes nothing. An operation the installed services do not offer answers nothing as well.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QTreeWidget;
class TFmxObject;

// The object picker: the design objects below BaseFMXObject (itself first).
struct TObjectListRequest
{
    QString Caption;
    // The value directions listed, each between dots (".IO.I."); empty for all objects.
    QString IOFilter;
    QString DefaultObjectName;
    TFmxObject *BaseFMXObject = nullptr;
    // Class names separated by ","; empty for every class.
    QString ClasesFilter;
    // Several rows may be chosen (the data and network wizards).
    bool MultiSelect = false;
};
// The chosen objects in display order (one unless MultiSelect); never empty.
struct TObjectListResult
{
    QList<TFmxObject *> Objects;
    TFmxObject *Object() const { return Objects.value(0); }
};

// The list picker: one row per item, in the given order unless Sorted.
struct TSelectInListItem
{
    QString Value;
    QString ExtText;
    int ImageIndex = -1;
};
struct TSelectInListRequest
{
    QString Caption = QStringLiteral("Select In List Form");
    QList<TSelectInListItem> Items;
    bool Sorted = true;
    // Convenience: one item per text, without grey text or image.
    static QList<TSelectInListItem> ItemsOf(const QStringList &Values);
};

// The property picker: objects below BaseFMXObject and their properties.
struct TObjectPropertyListRequest
{
    QString Caption = QStringLiteral("Object.Property List");
    QString DefaultPropertyName;
    QString DefaultObjectName;
    // Type names separated by ";"; empty for the objects' quick properties.
    QString MethodTypeFilter;
    // How many levels of object-valued properties are opened (object rows are level 1).
    int MethodDeepLevel = 1;
    // Lists separated by ";".
    QString ExcludeComponentClassNames;
    QString OnlyComponentClassNames;
    QString ExcludeComponentNames;
    QString OnlyComponentNames;
    // A value direction ("I", "O", "IO") the objects' directions must contain; empty for all.
    QString OnlyIO;
    bool HideReadOnly = false;
    // Shows the "Show All Propertyes." check box.
    bool ShowAllPropertiesBox = true;
    TFmxObject *BaseFMXObject = nullptr;
};
// The chosen object and the dotted path of its property ("Fill.Color") or sub-object.
struct TPropertyPick
{
    TFmxObject *Object = nullptr;
    QString PropertyName;
};

// The sub-object picker: the owned (non-design) objects that the objects below BaseFMXObject
// hold in their properties, of the types in MethodTypeFilter.
struct TObjectObjectListRequest
{
    QString Caption = QStringLiteral("Object.Object List");
    // Type names separated by ";".
    QString MethodTypeFilter;
    int MethodDeepLevel = 1;
    QString DefaultObjectName;
    QString ExcludeComponentClassNames;
    QString OnlyComponentClassNames;
    QString ExcludeComponentNames;
    QString OnlyComponentNames;
    QString OnlyIO;
    TFmxObject *BaseFMXObject = nullptr;
};

// The method picker: the published methods of the objects below BaseFMXObject.
struct TObjectMethodListRequest
{
    QString Caption = QStringLiteral("Object.Methods List");
    bool FuncInlude = false;
    bool ProcInclude = false;
    bool ParameterInclude = false;
    QString DefaultMethodName;
    QString DefaultObjectName;
    TFmxObject *BaseFMXObject = nullptr;
    // The asking object's parent's name (informative; the list does not depend on it).
    QString ExcludeNameFilter;
};
struct TMethodPick
{
    TFmxObject *Object = nullptr;
    QString MethodName;
    // "Scope1.SetRange( a , b )": the object's name, ".", the method and its parameter names.
    QString MethodBody;
};

// The event picker: the events of one object.
struct TObjectEventListRequest
{
    QString Caption = QStringLiteral("Object.Event List");
    QString DefaultEventName;
    QString DefaultObjectName;
    TFmxObject *BaseFMXObject = nullptr;
};

// The open and save file dialogs. Filter is in the "Description|*.ext|Description|*.*" notation.
struct TFileDialogRequest
{
    QString Caption;
    QString Filter;
    // The file the dialog starts at (its folder and name); for a folder dialog, the folder.
    QString FileName;
    // The open dialog also takes the name of a file that does not exist yet (a log file is made
    // at its first line).
    bool MayNotExist = false;
};

// The designer's text editor, on a text of several lines (labels' values, constants, scripts, item
// lists, queries). The edited text's lines are joined by LF.
struct TTextEditRequest
{
    QString Caption = QStringLiteral("Text  Editor");
    QString Text;
    // The entry the editor's syntax selector starts on: 0 "Text Syntax", 1 "SQL Syntax",
    // 2 "Html Syntax", 3 "Java Syntax", 4 "CPP Syntax", 5 "Basic Syntax", 6 "Pascal Syntax".
    int SyntaxIndex = 0;
    // False: the engineer cannot switch the colouring.
    bool SyntaxEnabled = true;
    // The window's size; 0 keeps the window's own.
    int Width = 0;
    int Height = 0;
    // When set, the window shows its "Methods" or "Propertyes" button; a click asks for the text
    // to insert at the caret (an empty answer inserts nothing).
    std::function<QString()> MethodText;
    std::function<QString()> PropertyText;
};

// The "Registers List" picker: the register lists below BaseFMXObject, range by range and
// register by register.
struct TRegistersListRequest
{
    QString Caption = QStringLiteral("Registers List");
    TFmxObject *BaseFMXObject = nullptr;
    bool MultiSelect = true;
};
// One chosen register row: its range, its text (the register's name) and its address.
struct TRegisterRow
{
    TFmxObject *Range = nullptr;
    QString Name;
    int Address = 0;
};

// The "Tags Group List" window showing a tree the caller fills (a communicator's transactions).
struct TTagGroupListRequest
{
    QString Caption = QStringLiteral("Tags Group List");
    std::function<void(QTreeWidget *Tree)> FillTree;
};

// The JSON wizard of a JSON parser: the parser's text in an editor and as a tree of members and
// elements; the engineer picks leaves whose paths no tag of the parser uses yet.
struct TJsonWizardTag
{
    QString Name;
    QString Path;
};
struct TJsonWizardRequest
{
    QString Caption = QStringLiteral("JSON Text");
    QString Text;
    // The parser's JSON-path tags in child order: their paths are shown as used.
    QList<TJsonWizardTag> Tags;
};
// The text as the editor holds it, and the paths of the picked free leaves in display order.
struct TJsonWizardResult
{
    QString Text;
    QStringList Paths;
};

// The connection editor of a database: its definition lines in an editor with templates, a test
// connection and the database's tables. OK gives the edited lines and, when a table was chosen,
// its name as SQL writes it, quoted when it is no plain identifier (the database then adds a
// query on it). The database stores the lines with their password protected.
struct TConnectionEditorRequest
{
    TFmxObject *Database = nullptr;
    QStringList Params;
    QString VendorLib;
};
struct TConnectionEditorResult
{
    QStringList Params;
    QString Table;
};
// The query builder of a query: its statement, the database's tables and fields, a trial run.
// OK gives the statement (the builder may have added the query's tags and parameters).
struct TQueryBuilderRequest
{
    TFmxObject *Query = nullptr;
    QString Sql;
};

// The SVG loader of an SVG document object: its SVG text in an editor, previewed, its elements in
// a tree with a visibility box each, files loaded and saved. OK gives the editor's text, also
// edits that were never previewed.
struct TSvgLoaderRequest
{
    // The window's caption after its own name.
    QString CaptionSuffix;
    // The filter of the window's open-file dialog.
    QString OpenFilter;
    QString Text;
    // The object's document options (a TSVGOptions) for the window's own preview document.
    QVariant Options;
    // Where the picture files the SVG names are found.
    QString BaseFolder;
};

class TDesignerServices
{
public:
    virtual ~TDesignerServices();

    virtual std::optional<TObjectListResult> ObjectList(const TObjectListRequest &Request);
    // The text of the chosen row.
    virtual std::optional<QString> SelectInList(const TSelectInListRequest &Request);
    virtual std::optional<TPropertyPick> ObjectPropertyList(const TObjectPropertyListRequest &Request);
    virtual std::optional<TPropertyPick> ObjectObjectList(const TObjectObjectListRequest &Request);
    virtual std::optional<TMethodPick> ObjectMethodList(const TObjectMethodListRequest &Request);
    // The name of the chosen event.
    virtual std::optional<QString> ObjectEventList(const TObjectEventListRequest &Request);
    // The chosen file's full name.
    virtual std::optional<QString> OpenFile(const TFileDialogRequest &Request);
    virtual std::optional<QString> SaveFile(const TFileDialogRequest &Request);
    // The chosen folder's full name (the filter is not used).
    virtual std::optional<QString> SelectFolder(const TFileDialogRequest &Request);
    // The edited text, when the editor was closed with OK.
    virtual std::optional<QString> EditText(const TTextEditRequest &Request);
    // The chosen register rows in display order.
    virtual std::optional<QList<TRegisterRow>> RegistersList(const TRegistersListRequest &Request);
    virtual void TagGroupList(const TTagGroupListRequest &Request);
    virtual std::optional<TJsonWizardResult> JsonWizard(const TJsonWizardRequest &Request);
    virtual std::optional<TConnectionEditorResult> ConnectionEditor(const TConnectionEditorRequest &Request);
    virtual std::optional<QString> QueryBuilder(const TQueryBuilderRequest &Request);
    // The edited SVG text.
    virtual std::optional<QString> SvgLoader(const TSvgLoaderRequest &Request);
};

// The scheme whose objects the pickers of Obj list; null outside a scheme.
TFmxObject *PickerScheme(TFmxObject *Obj);
// The property picker as a reference opens it for Asker: the check box shown, three levels deep,
// Asker itself left out, the current object and property preselected, over Asker's scheme.
// Nothing without services or outside a scheme.
std::optional<TPropertyPick> PickReferencedProperty(TFmxObject *Asker, TFmxObject *Current, const QString &Property,
                                                    const QString &Caption = {});

// The installed services, or null (the runner). The installer keeps them alive while installed.
TDesignerServices *DesignerServices();
// Installs Services (nullptr removes them) and answers the ones installed before.
TDesignerServices *SetDesignerServices(TDesignerServices *Services);
