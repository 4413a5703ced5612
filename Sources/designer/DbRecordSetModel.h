#pragma once
// TDbRecordSetModel: a read-only table model over a record set (the query builder's grid): one
// row per record, one column per field, headed by the field names; NULL shows as an empty cell.
// Reading a cell moves the record set's cursor. Refresh after the record set opens or closes.
// UI thread only.
#include <QAbstractTableModel>

class TDbRecordSet;

class TDbRecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDbRecordSetModel(TDbRecordSet *RecordSet, QObject *Parent = nullptr);

    void Refresh();

    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    TDbRecordSet *FRecordSet;
};
