#pragma once
// A named store of bitmaps: a component owning a collection of items (bitmap, name, tag) that
// finds a bitmap by name. Used from the thread that draws with it; nothing is locked.
#include "Bitmap.h"
#include "Collection.h"
#include "Component.h"
#include "pdfTypes.h"
#include <memory>

class TpdfBitmapItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(TBitmap *Bitmap READ Bitmap WRITE SetBitmap)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(qlonglong Tag READ Tag WRITE SetTag)
public:
    // Joins the collection with an empty bitmap, named "Item" and the collection's new count.
    Q_INVOKABLE explicit TpdfBitmapItem(TCollection *Collection = nullptr);
    ~TpdfBitmapItem() override;

    TBitmap *Bitmap() const { return m_bitmap.get(); }
    // Copies the picture into the owned bitmap.
    void SetBitmap(TBitmap *Value) { m_bitmap->Assign(Value); }
    QString Name() const { return m_name; }
    void SetName(const QString &Value) { m_name = Value; }
    qlonglong Tag() const { return m_tag; }
    void SetTag(qlonglong Value) { m_tag = Value; }

    // Only from another bitmap item (name, tag, picture); EConvertError for any other source.
    void Assign(const TPersistent *Source) override;
    QString DisplayName() const override;

private:
    std::unique_ptr<TBitmap> m_bitmap;
    QString m_name;
    qlonglong m_tag = 0;
};

class TpdfBitmapCollection : public TCollection
{
    Q_OBJECT
public:
    explicit TpdfBitmapCollection(QObject *AOwner = nullptr) : TCollection(ItemClassOf<TpdfBitmapItem>(), AOwner) {}
    TpdfBitmapItem *Add() { return static_cast<TpdfBitmapItem *>(TCollection::Add()); }
    TpdfBitmapItem *Insert(int Index) { return static_cast<TpdfBitmapItem *>(TCollection::Insert(Index)); }
    TpdfBitmapItem *GetItem(int Index) const { return ItemAs<TpdfBitmapItem>(Index); }
    void SetItem(int Index, const TpdfBitmapItem *Value) { GetItem(Index)->Assign(Value); }

protected:
    // A new item is named "Item" and the count it makes.
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;
};

class TpdfBitmapContainer : public TComponent, public IpdfProductInfo
{
    Q_OBJECT
    Q_PROPERTY(TpdfBitmapCollection *Items READ Items WRITE SetItems)
    Q_PROPERTY(QString Version READ GetVersionText WRITE SetVersion)
public:
    Q_INVOKABLE explicit TpdfBitmapContainer(TComponent *AOwner = nullptr);
    ~TpdfBitmapContainer() override;

    TpdfBitmapCollection *Items() const { return m_items.get(); }
    // Copies the given collection's items; the caller keeps its collection.
    void SetItems(TpdfBitmapCollection *Value) { m_items->Assign(Value); }
    void SetVersion(const QString &) {}

    // The bitmap of the first item whose name equals s, ASCII letters compared without regard to
    // case; nullptr when none. The bitmap stays its item's.
    virtual TBitmap *FindBitmap(const QString &s) const;
    // A new item named BitmapName with the picture of the program's resource (empty when there is
    // no such resource).
    void AddFromResource(const QString &ResourceName, const QString &BitmapName);

    QString GetVersionText() override { return {}; }
    QString GetExtraText1() override { return {}; }
    QString GetExtraText2() override { return {}; }

private:
    std::unique_ptr<TpdfBitmapCollection> m_items;
};
