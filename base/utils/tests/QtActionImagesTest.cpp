// The shared action image lists: one table of index -> icon, each icon in the installed theme at both sizes.
#include "base/utils/uCorvanActionImages.h"

#include "platform/qt/QtImages.h"
#include "platform/ui/ImgList.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtGui/QImageReader>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtActionImagesTestUnit {

namespace {

TEST(ActionImages, TheTableNamesEveryIndexOnceInOrder)
{
    const auto &table = ActionImageTable();
    ASSERT_EQ(table.size(), int(aiCount));
    QSet<QString> meanings;
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].Index, i);
        EXPECT_FALSE(QString::fromLatin1(table[i].IconName).isEmpty()) << i;
        EXPECT_FALSE(meanings.contains(QString::fromLatin1(table[i].Shows))) << table[i].Shows;
        meanings.insert(QString::fromLatin1(table[i].Shows));
    }
}

TEST(ActionImages, EveryIndexIsAFileOfTheInstalledThemeAtBothSizes)
{
    ASSERT_FALSE(IconThemeFolder().isEmpty()) << "the Tango icon theme (tango-icon-theme) is not installed";
    for (int size : {16, 32}) {
        TImageList list(nullptr);
        list.SetSize(size, size);
        FillActionImages(list);
        ASSERT_EQ(list.Count(), int(aiCount));
        for (int i = 0; i < list.Count(); ++i) {
            const QString file = ImageFileName(list, i);
            ASSERT_FALSE(file.isEmpty()) << "index " << i << " (" << list.IconName(i).toStdString() << ") at " << size;
            EXPECT_EQ(QImageReader(file).size(), QSize(size, size)) << file.toStdString();
        }
    }
}

TEST(ActionImages, ListsAreMadeNamedSizedAndFilled)
{
    TComponent owner(nullptr);
    TImageList *list = CreateActionImageList(&owner, QStringLiteral("ilDisableLargeIcons"), 32, true);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("ilDisableLargeIcons")), list);
    EXPECT_EQ(list->Width(), 32);
    EXPECT_EQ(list->Height(), 32);
    EXPECT_TRUE(list->Grayed());
    EXPECT_EQ(list->IconName(aiSave), QStringLiteral("document-save"));
    EXPECT_EQ(list->IconName(aiDelete), QStringLiteral("edit-delete"));
    EXPECT_EQ(list->IconName(aiRefresh), QStringLiteral("view-refresh"));
    EXPECT_EQ(list->IconName(aiPrint), QStringLiteral("document-print"));
    // Filling again gives the same list, not a longer one.
    FillActionImages(*list);
    EXPECT_EQ(list->Count(), int(aiCount));
}

}   // namespace
}
