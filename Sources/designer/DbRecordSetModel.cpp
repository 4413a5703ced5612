/*
 * Answers a view's questions straight from the record set and keeps no copy, so a closed set shows
 * as an empty table. The record set is not owned and must outlive the model.
 */
#include "DbRecordSetModel.h"
#include "DbRecordSet.h"
#include "Variants.h"

TDbRecordSetModel::TDbRecordSetModel(TDbRecordSet *RecordSet, QObject *Parent)
    : QAbstractTableModel(Parent), FRecordSet(RecordSet)
{
}

void TDbRecordSetModel::Refresh()
{
    beginResetModel();
    endResetModel();
}

int TDbRecordSetModel::rowCount(const QModelIndex &Parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    if (Parent.isValid() || !FRecordSet->Active())
        return 0;
    return FRecordSet->RecordCount();
}

int TDbRecordSetModel::columnCount(const QModelIndex &Parent) const
{
    if (Parent.isValid() || !FRecordSet->Active())
        return 0;
    return FRecordSet->FieldCount();
}

QVariant TDbRecordSetModel::data(const QModelIndex &Index, int Role) const
{
    if (Role != Qt::DisplayRole || !Index.isValid() || Index.row() >= rowCount()
        || Index.column() >= columnCount())
        return {};
    // Records count from 1 and rows from 0, so row 0 is record 1. The cursor must move before
    // Value reads the current record.
    FRecordSet->GoToRecord(Index.row() + 1);
    const QVariant Value = FRecordSet->Value(Index.column());
    return VarIsNull(Value) ? QString() : VarToStr(Value);
}

QVariant TDbRecordSetModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole)
        return {};
    if (Orientation == Qt::Vertical)
        return Section + 1;
    if (Section < 0 || Section >= columnCount())
        return {};
    return FRecordSet->FieldDef(Section).Name;
}
