// Image lists of the screen model: numbered icon names of one size, a greyed flag, change notices.
#include "platform/ui/ImgList.h"

#include "platform/rtl/RtlException.h"

#include <gtest/gtest.h>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ImageListTestUnit {

namespace {

// Drives a TImageList through adding, replacing, clearing, resizing and copying, and checks what
// it reports back after each step. Reading outside the list is tolerated while writing there
// throws, and a refused size leaves the old one in place. Changes are watched through both the
// OnChange handler and ChangeCount, which have to move together. Each test builds its own list, so
// nothing carries over between them.
TEST(ImageList, ImagesAreNumberedFromZeroAndAnIndexOutsideShowsNothing)
{
    TImageList list(nullptr);
    EXPECT_EQ(list.Width(), 16);
    EXPECT_EQ(list.Height(), 16);
    EXPECT_FALSE(list.Grayed());
    EXPECT_EQ(list.Add(QStringLiteral("document-save")), 0);
    EXPECT_EQ(list.Add(QStringLiteral("edit-delete")), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IconName(1), QStringLiteral("edit-delete"));
    // With two images the valid indexes are 0 and 1, so 2 is the first one past the end.
    for (int outside : {-1, 2, 100}) {
        EXPECT_FALSE(list.HasImage(outside)) << outside;
        EXPECT_EQ(list.IconName(outside), QString()) << outside;
    }
    list.Replace(0, QStringLiteral("document-new"));
    EXPECT_EQ(list.IconNames(), (QStringList{"document-new", "edit-delete"}));
    // Unlike reading, replacing outside the list is an error: index 2 equals Count and does not
    // append.
    EXPECT_THROW(list.Replace(2, QStringLiteral("x")), EListError);
    EXPECT_THROW(list.Replace(-1, QStringLiteral("x")), EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ImageList, ASizeBelowOnePixelIsRefusedAndChangesNothing)
{
    TImageList list(nullptr);
    list.Add(QStringLiteral("document-save"));
    list.SetSize(32, 32);
    const struct {
        int w, h;
    } bad[] = {{0, 16}, {16, 0}, {-5, 32}};
    // Both dimensions are checked after each refusal, because only one of them may be bad: {16, 0}
    // would leave a width of 16 if the width were stored before the height was examined.
    for (const auto &b : bad) {
        EXPECT_THROW(list.SetSize(b.w, b.h), EComponentError) << b.w << "x" << b.h;
        EXPECT_EQ(list.Width(), 32);
        EXPECT_EQ(list.Height(), 32);
    }
    EXPECT_THROW(list.SetWidth(0), EComponentError);
    list.SetHeight(24);
    EXPECT_EQ(list.Height(), 24);
    EXPECT_EQ(list.IconName(0), QStringLiteral("document-save"));   // the names do not depend on the size
}

TEST(ImageList, EveryRealChangeIsAnnouncedOnce)
{
    TImageList list(nullptr);
    int notices = 0;
    list.OnChange = [&](TObject *sender) {
        EXPECT_EQ(sender, &list);
        ++notices;
    };
    // The steps run in order on one list and build on each other: "same size" relies on the
    // initial 16 x 16, "grey again" on the step before it, and "clear an empty list" on the clear
    // just above.
    const struct {
        const char *what;
        std::function<void()> step;
        int notices;
    } steps[] = {
        {"add", [&] { list.Add(QStringLiteral("a")); }, 1},
        {"same size", [&] { list.SetSize(16, 16); }, 0},
        {"new size", [&] { list.SetSize(32, 32); }, 1},
        {"grey", [&] { list.SetGrayed(true); }, 1},
        {"grey again", [&] { list.SetGrayed(true); }, 0},
        {"same name", [&] { list.Replace(0, QStringLiteral("a")); }, 0},
        {"new name", [&] { list.Replace(0, QStringLiteral("b")); }, 1},
        {"clear", [&] { list.Clear(); }, 1},
        {"clear an empty list", [&] { list.Clear(); }, 0},
    };
    for (const auto &s : steps) {
        // Both counters run on over all steps, so each step is judged by its difference.
        const int before = notices, changesBefore = list.ChangeCount();
        s.step();
        EXPECT_EQ(notices - before, s.notices) << s.what;
        EXPECT_EQ(list.ChangeCount() - changesBefore, s.notices) << s.what;
    }
}

TEST(ImageList, AssignCopiesSizeNamesAndGreying)
{
    TComponent owner(nullptr);
    auto *source = new TImageList(&owner);
    source->SetSize(32, 32);
    source->SetGrayed(true);
    source->Add(QStringLiteral("document-print"));
    auto *copy = new TImageList(&owner);
    // The copy starts with two names of its own, so the check below shows that Assign replaces
    // names and does not append them.
    copy->Add(QStringLiteral("edit-delete"));
    copy->Add(QStringLiteral("edit-copy"));
    copy->Assign(*source);
    EXPECT_EQ(copy->Width(), 32);
    EXPECT_EQ(copy->Height(), 32);
    EXPECT_TRUE(copy->Grayed());
    EXPECT_EQ(copy->IconNames(), QStringList{"document-print"});
    source->Add(QStringLiteral("x"));
    EXPECT_EQ(copy->Count(), 1);   // a copy, not a view
}

}   // namespace
}
