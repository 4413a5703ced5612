// The shared data module: the picture names and their indexes, the generated pictures, the
// design icons they give, and the system's styles.
#include "GlobalDataModule.h"
#include "ImageList.h"
#include "StyleBook.h"
#include "XPointTest.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Checks the shared data module: looking up an index by name, the pictures behind the names, the
// icon a design object gets, and the styles in its style book. Each test calls
// CreateGlobalDataModule itself, so none relies on another having run. Repeated calls give the
// same module, which is why the tests don't delete it.
TEST(GlobalData, NamesIndexesAndPictures)
{
    TGlobalDataModule *Module = CreateGlobalDataModule();
    ASSERT_EQ(Module, CreateGlobalDataModule());
    EXPECT_EQ(TGlobalDataModule::ImageNames().size(), 255);
    EXPECT_EQ(Module->xImageList()->Count(), 255);
    struct Case
    {
        const char *Name;
        int Index;
    };
    // Indexes run from 0 to 254 for the 255 names. "txtimer" finds 30 just as "TXTimer" does, so
    // case is ignored; an unknown or empty name gives -1.
    for (const Case &C : {Case{"TXCube3D", 0}, Case{"TXTimer", 30}, Case{"TXScheme", 45}, Case{"TXAlarm", 124},
                          Case{"TXTCPPipeServer", 254}, Case{"txtimer", 30}, Case{"TXNoSuchThing", -1},
                          Case{"", -1}})
        EXPECT_EQ(Module->GetImageIdex(QString::fromLatin1(C.Name)), C.Index) << C.Name;

    // Every name has its own picture; the list picks the size that suits.
    QSet<QByteArray> Seen;
    for (const QString &Name : TGlobalDataModule::ImageNames()) {
        const QImage Small = Module->GetImage(Name);
        ASSERT_EQ(Small.size(), QSize(16, 16)) << Name.toStdString();
        // The set compares raw pixels, so two names with equal pictures would leave fewer than 255
        // entries. QByteArray copies the bytes, which must outlive Small.
        Seen.insert(QByteArray(reinterpret_cast<const char *>(Small.constBits()), Small.sizeInBytes()));
    }
    EXPECT_EQ(Seen.size(), 255);
    // A request for 40 x 40 is answered with 32 x 32, and one for 20 x 20 with 16 x 16: a stored
    // size below the request, not a scaled picture.
    EXPECT_EQ(Module->GetImage(QStringLiteral("TXTimer"), {40, 40}).size(), QSize(32, 32));
    EXPECT_EQ(Module->xImageList()->BestSize(30, {20, 20}), TSizeF(16, 16));
    EXPECT_TRUE(Module->GetImage(QStringLiteral("TXNoSuchThing")).isNull());
}

TEST(GlobalData, DesignIconsComeFromTheList)
{
    CreateGlobalDataModule();
    TXTest Test;
    TImage *Icon = Test.IDGetDesignImplementObject()->IRGetIcon();
    ASSERT_NE(Icon, nullptr);
    EXPECT_EQ(Test.IDGetClassType(), TXClassTypes{TXClassType::ctSerial});
}

TEST(GlobalData, SystemStyles)
{
    TGlobalDataModule *Module = CreateGlobalDataModule();
    for (const QString &Name : TGlobalDataModule::SystemStyleNames())
        EXPECT_TRUE(Module->StandartStyleBook()->HasStyle(Name)) << Name.toStdString();
    // The caller owns the created style, so the unique_ptr deletes it.
    std::unique_ptr<TControl> Item(Module->StandartStyleBook()->CreateStyle(QStringLiteral("_treeviewitemstyle")));
    ASSERT_NE(Item, nullptr);
    QStringList Parts;
    for (int i = 0; i < Item->ChildrenCount(); ++i)
        Parts << Item->Children(i)->StyleName();
    EXPECT_EQ(Parts, (QStringList{QStringLiteral("text"), QStringLiteral("extext")}));
}

} // namespace
