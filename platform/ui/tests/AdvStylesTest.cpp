/*
 * Tests how a message dialog's toast reaches the UI service and when it closes, and how long an
 * office page keeps its tab appearance. The fixture installs a service that notes what it sees
 * during ShowToast and then lets the scripted service record the toast. Tests therefore check both
 * the values noted in mid-call and the list of toasts still open afterwards.
 */
#include "testkit/UiFixture.h"

#include "platform/ui/AdvSmoothMessageDialog.h"
#include "platform/ui/AdvStyles.h"
#include "platform/ui/ComCtrls.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace AdvStylesTestUnit {

namespace {

// Records what ToastDialogOf answers while the request is being shown.
class LookingService : public TScriptedUIService {
public:
    int ShowToast(const TToastRequest &r) override
    {
        seen = ToastDialogOf(r);
        // Equal in content but a different object, which shows that a request is recognised by
        // identity and not by its fields.
        TToastRequest copy = r;
        seenForCopy = ToastDialogOf(copy);
        interval = r.IntervalMs;
        owner = r.Owner;
        return TScriptedUIService::ShowToast(r);
    }
    TAdvSmoothMessageDialog *seen = nullptr;
    TAdvSmoothMessageDialog *seenForCopy = nullptr;
    // No case expects -1, so an interval that was never passed on can't look like a valid one.
    int interval = -1;
    TComponent *owner = nullptr;
};

class AdvStyles : public UiTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that this service is the one left installed for the
        // test.
        UiTest::SetUp();
        SetUIService(&looking);
    }
    LookingService looking;
};

}   // namespace

TEST_F(AdvStyles, TheServiceSeesTheShowingDialogOnlyForItsOwnRequest)
{
    TForm owner(nullptr);
    auto *dlg = new TAdvSmoothMessageDialog(&owner);
    dlg->SetHTMLText(QStringLiteral("<P align=\"center\">Готово</P>"));
    dlg->SetComponentStyle(5);
    dlg->Execute();
    EXPECT_EQ(looking.seen, dlg);
    EXPECT_EQ(looking.seen->ComponentStyle(), 5);
    EXPECT_EQ(looking.seenForCopy, nullptr) << "another request is not the dialog's";
    EXPECT_EQ(looking.owner, &owner);
    TToastRequest later;
    EXPECT_EQ(ToastDialogOf(later), nullptr) << "nothing is showing outside Execute";
    EXPECT_EQ(looking.ShownOf(TShownKind::Toast)[0].Text, dlg->HTMLText());
    EXPECT_TRUE(dlg->Showing());
}

TEST_F(AdvStyles, TimeOutReachesTheServiceOnlyWithAutomaticClose)
{
    struct Case {
        int timeout;
        bool autoClose;
        int interval;
    } cases[] = {{0, false, 0}, {0, true, 0}, {2000, false, 0}, {2000, true, 2000}, {-5, true, 0}};
    TForm owner(nullptr);
    for (const Case &c : cases) {
        // Lives for one pass of the loop, so all five dialogs are gone, though their owner is not,
        // when the open toasts are checked.
        TAdvSmoothMessageDialog dlg(&owner);
        dlg.SetTimeout(c.timeout);
        dlg.SetAutoClose(c.autoClose);
        dlg.Execute();
        EXPECT_EQ(looking.interval, c.interval) << c.timeout << " " << c.autoClose;
    }
    EXPECT_TRUE(looking.OpenToasts().isEmpty()) << "each dialog closed its toast when freed";
}

TEST_F(AdvStyles, ShowingAgainReplacesTheToastAndFreeingTheOwnerClosesIt)
{
    auto *owner = new TForm(nullptr);
    auto *dlg = new TAdvSmoothMessageDialog(owner);
    dlg->Execute();
    dlg->Execute();
    EXPECT_EQ(looking.OpenToasts().size(), 1);
    dlg->Close();
    EXPECT_TRUE(looking.OpenToasts().isEmpty());
    EXPECT_FALSE(dlg->Showing());
    dlg->Close();   // closing a closed dialog does nothing
    // Shown once more so that freeing the owner has an open toast to close.
    dlg->Execute();
    owner->Free();
    EXPECT_TRUE(looking.OpenToasts().isEmpty());
}

TEST_F(AdvStyles, AnOfficePageKeepsOneTabAppearanceThatGoesWithIt)
{
    TForm form(nullptr);
    auto *pager = new TAdvOfficePager(&form);
    auto *a = new TAdvOfficePage(&form);
    auto *b = new TAdvOfficePage(&form);
    a->SetPageControl(pager);
    b->SetPageControl(pager);
    EXPECT_EQ(OfficePageTabAppearance(nullptr), nullptr);
    TTabAppearance *ta = OfficePageTabAppearance(a);
    // Changed on the first page only: the second page's size of 8 further down proves that the two
    // don't share a font.
    ta->Font()->SetSize(11);
    EXPECT_EQ(OfficePageTabAppearance(a), ta);
    EXPECT_EQ(OfficePageTabAppearance(a)->Font()->Size(), 11);
    EXPECT_NE(OfficePageTabAppearance(b), ta);
    EXPECT_EQ(OfficePageTabAppearance(b)->Font()->Size(), 8);
    // Three requests for this page's appearance have left it with a single owned component.
    EXPECT_EQ(a->ComponentCount(), 1);
    a->Free();   // its appearance goes with it (checked by the leak sanitizer build)
    EXPECT_EQ(pager->PageCount(), 1);
}
}
