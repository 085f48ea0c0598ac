/*
 * Checks the base rules of components: an owner lists and frees what was created for it, names are
 * checked against the owner's other components, and a class can answer its name and ancestors or
 * be created from a registered name. Two more tests follow links between objects: references that
 * clear when their target is freed, and event slots that can be compared, saved and put back. Each
 * test builds its own objects, but the class registry is shared, so the test that registers a
 * class also removes it.
 */
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ComponentTestUnit {

namespace {

class TfSample : public TForm {
public:
    explicit TfSample(TComponent *o) : TForm(o) {}
};
// Adds only one more level, so the ancestor chain has a screen class between the instance and
// TForm.
class TfDerivedSample : public TfSample {
public:
    using TfSample::TfSample;
};

TEST(Component, OwnerKeepsCreationOrderAndFreesOwned)
{
    auto *owner = new TComponent(nullptr);
    auto *a = new TComponent(owner);
    auto *b = new TComponent(owner);
    auto *c = new TComponent(owner);
    a->SetName("A");
    b->SetName("B");
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(0), a);
    EXPECT_EQ(owner->Components(2), c);
    EXPECT_EQ(b->ComponentIndex(), 1);
    TWeak<TComponent> wa(a), wc(c);
    // Freeing the middle child closes the gap: c moves from index 2 to index 1.
    b->Free();
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(1), c);
    owner->Free();
    EXPECT_FALSE(wa);
    EXPECT_FALSE(wc);
}

TEST(Component, NamesAreUniquePerOwnerWithoutRegardToCase)
{
    TComponent owner(nullptr);
    auto *a = new TComponent(&owner);
    auto *b = new TComponent(&owner);
    a->SetName("acSave");
    EXPECT_THROW(b->SetName("ACSAVE"), EComponentError);
    // A refused name leaves the old one in place, here none.
    EXPECT_TRUE(b->Name().isEmpty());
    EXPECT_EQ(owner.FindComponent("acsave"), a);
    EXPECT_EQ(owner.FindComponent("missing"), nullptr);
    TComponent other(nullptr);
    auto *c = new TComponent(&other);
    c->SetName("acSave");   // another owner: no clash
    // Taking c over would give this owner a second acSave, so the call throws and c stays with its
    // first owner.
    EXPECT_THROW(owner.InsertComponent(c), EComponentError);
    EXPECT_EQ(c->Owner(), &other);
    const char *bad[] = {"1abc", "a b", "a-b", "ab.c"};
    for (const char *n : bad) EXPECT_THROW(b->SetName(n), EComponentError) << n;
    b->SetName("btn_Field_1");
    EXPECT_EQ(owner.FindComponent("BTN_FIELD_1"), b);
}

TEST(Component, ClassNameAndAncestorChainComeFromTheType)
{
    TfDerivedSample f(nullptr);
    EXPECT_EQ(f.ClassName(), "TfDerivedSample");
    QStringList chain = f.ClassParents();
    // The chain leaves out the class itself and starts at the nearest parent. Only the first three
    // steps and the end are fixed, so classes may be added between them.
    ASSERT_GE(chain.size(), 5);
    EXPECT_EQ(chain.mid(0, 3), (QStringList{"TfSample", "TForm", "TCustomForm"}));
    EXPECT_TRUE(chain.contains("TComponent"));
    EXPECT_EQ(chain.last(), "TObject");
    EXPECT_TRUE(f.InheritsFrom("TForm"));
    EXPECT_FALSE(f.InheritsFrom("TButton"));
}

TEST(Component, ClassRegistryIsExactAndCaseSensitive)
{
    RegisterComponentClass<TfSample>();
    TComponent owner(nullptr);
    TComponent *c = CreateComponentByClassName("TfSample", &owner);
    EXPECT_EQ(c->ClassName(), "TfSample");
    EXPECT_EQ(c->Owner(), &owner);
    // For an unknown name GetClass answers null, while FindClass throws.
    EXPECT_EQ(GetClass("tfsample"), nullptr);
    EXPECT_THROW(FindClass("TfSAMPLE"), EClassNotFound);
    try {
        CreateComponentByClassName("TfMissing", &owner);
        FAIL();
    } catch (const EClassNotFound &e) {
        EXPECT_EQ(e.Message(), "Class TfMissing not found");
    }
    UnRegisterClass("TfSample");
    EXPECT_EQ(GetClass("TfSample"), nullptr);
}

TEST(Component, FreeNotificationClearsReferences)
{
    TForm form(nullptr);
    auto *menu = new TPopupMenu(&form);
    auto *edit = new TEdit(&form);
    auto *label = new TLabel(&form);
    edit->SetPopupMenu(menu);
    label->SetFocusControl(edit);
    menu->Free();
    EXPECT_EQ(edit->PopupMenu(), nullptr);
    edit->Free();
    EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST(Component, EventSlotsCompareSaveAndRestore)
{
    struct Target : TComponent {
        using TComponent::TComponent;
        int hits = 0;
        void A(TObject *) { hits += 1; }
        void B(TObject *) { hits += 10; }
    } t(nullptr);
    TButton b(nullptr);
    b.OnClick = TNotifyEvent(&t, &Target::A);
    TNotifyEvent saved = b.OnClick;
    // Slots are equal when both the object and the method match.
    EXPECT_TRUE(saved == TNotifyEvent(&t, &Target::A));
    EXPECT_FALSE(saved == TNotifyEvent(&t, &Target::B));
    b.OnClick = TNotifyEvent(&t, &Target::B);
    b.OnClick(&b);
    b.OnClick = saved;
    b.OnClick(&b);
    // B adds 10, then the restored A adds 1. Running one handler twice would give 20 or 2.
    EXPECT_EQ(t.hits, 11);
}

}   // namespace
}
