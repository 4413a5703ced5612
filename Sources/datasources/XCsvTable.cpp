/*
 * Keeps the rows of a delimited file in a record set whose columns are the field names of its tag
 * children. IRInitialize builds the columns and has to come before Load, which does nothing
 * without them; IRConnect loads on its own when AutoLoad is set. Save writes all rows back, and
 * ToDbParams compiles the filter text with the current parameter values. The record set is worked
 * on under FDataLock, and failures are collected or caught so that they are reported through
 * DoError after the lock is released. In the designer a wizard can create the tags from the file's
 * first line.
 */
#include "XCsvTable.h"
#include "AtomicFile.h"
#include "CsvFormat.h"
#include "DbRecordSet.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "TableFilter.h"
#include "TextHelpers.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XDatabase.h"

#include <QFile>
#include <QFileInfo>

TXCsvTable::TXCsvTable(TComponent *AOwner) : TXDbComunicator(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetDataSet(std::make_unique<TDbRecordSet>());
    // Corners and radii repeat the defaults given in RegisterDataSourceClasses; change them
    // together.
    SetCorners({TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight});
    SetXRadius(8);
    SetYRadius(8);
    SetFormatTagClassName(QStringLiteral("TXDbTag,TXDbParam"));
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXCsvTable::~TXCsvTable()
{
    delete FDsignImplObject;
}

void TXCsvTable::HeaderMade()
{
    CaptionLabel()->SetText(Name());
    CaptionLabel()->SetVisible(true);
    FormatButton()->SetVisible(true);
    ResizeButton()->SetVisible(true);
    ResizeButton()->OnClick = [this](TControl *) { ToggleSize(); };
    // The wizard creates child objects, so its button appears in the designer program only.
    if (IsDesignerProgram()) {
        WizardButton()->SetVisible(true);
        WizardButton()->SetHint(QStringLiteral("Auto Create Fields/Tags From File."));
        WizardButton()->OnClick = [this](TControl *) { RunWizard(); };
    }
    AddTagButton()->SetVisible(true);
    AddTagButton()->OnClick = [this](TControl *) { AddNewTag(); };
    AddParamButton()->SetVisible(true);
    AddParamButton()->OnClick = [this](TControl *) { AddNewParam(); };
}

void TXCsvTable::SetName(const QString &NewName)
{
    TXDbComunicator::SetName(NewName);
    // The name can be set before the header exists; HeaderMade then puts it into the caption.
    if (IsHeaderMade())
        CaptionLabel()->SetText(Name());
}

void TXCsvTable::SetDelimiter(const QString &Value)
{
    // Only the first character counts, and an empty text falls back to the semicolon.
    FDelimiter = Value.isEmpty() ? QChar(u';') : Value.front();
}

bool TXCsvTable::InServer() const
{
    auto *Host = dynamic_cast<IDesignInterface *>(Parent());
    return Host && Host->IDGetClassType().Contains(TXClassType::ctServer);
}

void TXCsvTable::SetAutoLoad(bool Value)
{
    // Inside a server the flag is forced to false. The parent may be a different one later, so
    // IRConnect asks InServer again.
    FAutoLoad = Value && !InServer();
}

QString TXCsvTable::FullFileName() const
{
    QString Name = FileName().trimmed();
    // the extension is always ".csv"
    const qsizetype Slash = std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
    // Only a dot after the last slash starts an extension: "list.txt" becomes "list.csv", while in
    // "data.v1/list" the dot belongs to the folder and stays.
    const qsizetype Dot = Name.lastIndexOf(u'.');
    if (Dot > Slash)
        Name.truncate(Dot);
    return ExpandProjectPath(AddTrailingBackslash(FilePath()) + Name + QStringLiteral(".csv"));
}

// Takes no lock itself; Save and ToDbParams call it with FDataLock held. The order is that of the
// values in a row, which the compiled filter depends on.
QStringList TXCsvTable::ColumnNames() const
{
    QStringList Names;
    for (int i = 0; i < DataSet()->FieldCount(); ++i)
        Names.append(DataSet()->FieldDef(i).Name);
    return Names;
}

void TXCsvTable::IRInitialize()
{
    std::vector<TDbFieldDef> Fields;
    ClearTags();
    for (TFmxObject *Child : ChildList()) {
        auto *Tag = qobject_cast<TXDbTag *>(Child);
        if (!Tag)
            continue;
        if (Tag->FieldName().isEmpty()) {
            DoError(Tag->Name() + QStringLiteral(" Need Field Name."));
            continue;
        }
        // Tags of another type get no column and are not collected.
        if (Tag->TagType() != TXDBTagType::ttReal)
            continue;
        CollectTag(Tag);
        Fields.push_back({Tag->FieldName(), TFieldType::ftString, 0});
    }
    // Locked only now, after the children were checked, so DoError above runs without the lock.
    std::lock_guard lock(FDataLock);
    DataSet()->Close();
    DataSet()->SetFiltered(false);
    // The old filter holds column indexes of the previous definitions and would test the wrong
    // fields after they change.
    DataSet()->SetFilter(nullptr);
    DataSet()->SetFieldDefs(std::move(Fields));
    // Without columns the set stays closed, and Open answers "Table Is Closed."
    if (DataSet()->FieldCount() > 0)
        DataSet()->Open();
}

void TXCsvTable::IRConnect()
{
    if (!FAutoLoad || InServer())
        return;
    try {
        Load();
    } catch (const EThreadStopping &) {
        // Passed on so that stopping the thread is not reported as an error; it has to stand
        // before the general handler.
        throw;
    } catch (const std::exception &) {
        DoError(ExceptionText(std::current_exception()));
    }
}

void TXCsvTable::Load()
{
    const QString File = FullFileName();
    if (!QFileInfo::exists(File)) {
        DoError(QStringLiteral("File  ") + File + QStringLiteral(" Not Found."));
        return;
    }
    // Reports wait until the lock is released: the alarm shows them on the UI thread.
    QString Failure;
    QString Dropped;
    {
        // Held from reading the column count to replacing the rows, so the columns cannot be
        // redefined by IRInitialize in between.
        std::lock_guard lock(FDataLock);
        const int FieldCount = DataSet()->FieldCount();
        if (FieldCount == 0)
            return;
        QList<TCsvRecord> Records;
        try {
            QFile In(File);
            // Raised as ECsvError so that the handler just below treats an unreadable file like a
            // malformed one.
            if (!In.open(QIODevice::ReadOnly))
                throw ECsvError(In.errorString());
            Records = ReadCsvBytes(In.readAll(), {.Delimiter = FDelimiter, .Trim = true});
        } catch (const Exception &E) {
            Failure = QStringLiteral("File  ") + File + QStringLiteral(" ") + E.Message();
        }
        // After a failed read nothing below runs, and the rows loaded earlier stay.
        if (Failure.isEmpty()) {
            // where each file column goes in the table (-1: nowhere)
            std::vector<int> Target;
            qsizetype First = 0;
            if (FWithFieldName) {
                if (!Records.isEmpty()) {
                    // Columns are found by name, in whatever order the file has them. With the
                    // columns A and B, the first line "B;A;X" gives the targets 1, 0 and -1, so
                    // the line "1;2;3" loads A = 2 and B = 1 and leaves the 3 out without a
                    // report.
                    for (const QVariant &Name : Records.front().Fields)
                        Target.push_back(DataSet()->FindField(VarToStr(Name).trimmed()));
                    First = 1;
                }
            } else {
                for (int i = 0; i < FieldCount; ++i)
                    Target.push_back(i);
            }
            std::vector<std::vector<QVariant>> Rows;
            Rows.reserve(size_t(Records.size()));
            for (qsizetype r = First; r < Records.size(); ++r) {
                // Starts as all nulls, so columns the file lacks and fields missing from a short
                // line read as null.
                std::vector<QVariant> Row(size_t(FieldCount), VarNull());
                QVariantList &Fields = Records[r].Fields;
                for (qsizetype f = 0; f < Fields.size() && size_t(f) < Target.size(); ++f)
                    if (Target[size_t(f)] >= 0)
                        Row[size_t(Target[size_t(f)])] = std::move(Fields[f]);
                // Fields past the columns have nowhere to go: the first line that holds one is
                // reported (empty ones, as a trailing delimiter leaves, are not).
                if (Dropped.isEmpty())
                    for (qsizetype f = qsizetype(Target.size()); f < Fields.size(); ++f)
                        if (!VarToStr(Fields[f]).isEmpty()) {
                            // The row is still loaded, cut to the known fields. With two columns
                            // and no name line, "1;2;3" is reported as 3 fields of which the first
                            // 2 are loaded.
                            Dropped = QStringLiteral("File  %1 Line %2: %3 fields, only the first %4 are loaded.")
                                          .arg(File)
                                          .arg(Records[r].Line)
                                          .arg(Fields.size())
                                          .arg(Target.size());
                            break;
                        }
                Rows.push_back(std::move(Row));
            }
            if (!DataSet()->Active())
                DataSet()->Open();
            // The rows are swapped in at once, after the whole file has been converted.
            DataSet()->ReplaceRows(std::move(Rows));
        }
    }
    if (!Failure.isEmpty()) {
        DoError(Failure);
        return;
    }
    if (!Dropped.isEmpty())
        DoError(Dropped);
    // Outside the block, this is the method that goes to the first record; inside it, the same
    // name is the index of the first data line.
    First();
}

void TXCsvTable::Save()
{
    const QString File = FullFileName();
    try {
        QString Text;
        {
            // Covers only the building of the text; the file is written after the lock is
            // released, so a slow disk does not hold up other users of the data.
            std::lock_guard lock(FDataLock);
            if (DataSet()->FieldCount() == 0)
                return;
            if (FWithFieldName) {
                QVariantList Names;
                for (const QString &Name : ColumnNames())
                    Names.append(Name);
                AppendCsvLine(Text, Names.constData(), Names.size(), FDelimiter);
                Text += u'\n';
            }
            // every row, whatever the filter shows
            const TDbRecordSet &Set = *DataSet();
            // A rough guess of 12 characters a field, to save regrowing the text; a wrong guess
            // costs only memory or time.
            Text.reserve(Text.size() + qsizetype(Set.RecordCount()) * Set.FieldCount() * 12);
            Set.ForEachRecord([&](const std::vector<QVariant> &Values) {
                AppendCsvLine(Text, Values.data(), qsizetype(Values.size()), FDelimiter);
                Text += u'\n';
            });
        }
        SaveFileAtomically(File, Text.toUtf8());
    } catch (const EThreadStopping &) {
        throw;
    } catch (const std::exception &) {
        DoError(ExceptionText(std::current_exception()));
    }
}

// Opens nothing: it tells whether the record set is active, which IRInitialize or Load brings
// about.
QVariant TXCsvTable::Open()
{
    return Active() ? QStringLiteral("OK") : QStringLiteral("Table Is Closed.");
}

void TXCsvTable::Post()
{
    try {
        TXDbComunicator::Post();
    } catch (const EThreadStopping &) {
        throw;
    } catch (const std::exception &) {
        DoError(ExceptionText(std::current_exception()));
    }
}

// The parameter passed in is not looked at: any change rebuilds the filter from all parameters.
void TXCsvTable::ToDbParams(TXDbParam *)
{
    try {
        // every parameter's current value, the first child of a name counting
        QHash<QString, QVariant> Values;
        for (TFmxObject *Child : ChildList())
            if (auto *Param = qobject_cast<TXDbParam *>(Child))
                if (!Values.contains(Param->ParamName()))
                    Values.insert(Param->ParamName(), Param->Value());
        const QString Text = Filter();
        {
            std::lock_guard lock(FDataLock);
            // Switched off before compiling, so a filter text with an error leaves the table
            // showing all rows, next to the reported error.
            DataSet()->SetFiltered(false);
            if (Text.trimmed().isEmpty()) {
                DataSet()->SetFilter(nullptr);
            } else {
                // TTableFilter can be moved but not copied; sharing it lets the function that
                // holds it be copied. The values are captured by copy, so a later change of a
                // parameter counts only after the next call.
                auto Compiled = std::make_shared<const TTableFilter>(Text, ColumnNames());
                DataSet()->SetFilter([Compiled, Values](const std::vector<QVariant> &Row) {
                    return Compiled->Matches(Row, Values);
                });
                DataSet()->SetFiltered(true);
            }
        }
        // Runs after the lock is released, and is skipped when the filter did not compile.
        RunOnChange();
    } catch (const EThreadStopping &) {
        throw;
    } catch (const std::exception &) {
        DoError(ExceptionText(std::current_exception()));
    }
}

TPelmarkTypes TXCsvTable::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXCsvTable::IDSetPopUp(float PosX, float PosY)
{
    ShowClassesPopUp(this, PosX, PosY, {QStringLiteral("TXEventCommad")});
}

void TXCsvTable::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXCsvTable::IDDoAfterNew()
{
    Stroke()->SetColor(0x60000000);
}

bool TXCsvTable::IDClickPropertyButton(const QString &Value)
{
    if (Value != u"FilePath" && Value != u"FileName")
        return false;
    // When nothing is chosen both properties keep their values; the click still counts as handled.
    if (const auto Chosen = PickDataFile(QStringLiteral(" Files (*.csv)|*.csv|All files (*.*)|*.*"), FullFileName(), FilePath())) {
        SetFilePath(Chosen->first);
        SetFileName(Chosen->second);
    }
    return true;
}

void TXCsvTable::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // Acts before the other object is deleted, so that the table is not left pointing to it.
    if (NType == TXNotificationType::ntBeforeOtherDelete)
        ClearRemovedReferences(this, CurrObject);
}

void TXCsvTable::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
}

void TXCsvTable::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXCsvTable::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    // An alarm already chosen is kept; an object that is not a TXAlarm casts to null and leaves
    // the property empty.
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXCsvTable::RunWizard()
{
    TCSVParser Parser;
    // Replaces the parser's own default, a comma, so the wizard cuts the file as Load does.
    Parser.SetDelimeter = FDelimiter;
    Parser.SetDataFile = FullFileName();
    try {
        Parser.Open();
    } catch (const Exception &E) {
        PostLogMessageFrom(this, Name() + u':' + E.Message(), true);
        return;
    }
    // Refuses to run when there are tags already, as it would add a second one for the same
    // column.
    if (FindByClassNameInChilds(this, QStringLiteral("TXDbTag"))) {
        PostLogMessageFrom(this, Name() + QStringLiteral(": Before Need Clear Tags. "), true);
        return;
    }
    // GetFieldsCount gives the last index, hence <=; without columns it is -1 and the loop does
    // not run.
    for (int i = 0; i <= Parser.GetFieldsCount(); ++i) {
        const QString Column = Parser.GetFieldsNo(i).trimmed();
        if (Column.isEmpty()) {
            PostLogMessageFrom(this, QStringLiteral(" Skip Empy Column No:") + QString::number(i + 1), false);
            continue;
        }
        // The name is stored trimmed, matching the trimmed names Load looks up in the first line.
        NewContainerChild<TXDbTag>(this)->SetFieldName(Column);
    }
    PostLogMessage(QStringLiteral("ROI"));
}

void TXCsvTable::AddNewTag()
{
    NewContainerChild<TXDbTag>(this);
}

void TXCsvTable::AddNewParam()
{
    NewContainerChild<TXDbParam>(this);
}
