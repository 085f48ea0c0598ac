/*
 * Checks how objects are asked for the interfaces they implement, by C++ type and by identifier
 * text. Small fake classes implement different sets of interfaces and record or return values that
 * show which member a call reached. Supports and QueryInterface give a pointer into the object or
 * null, and the tests call through that pointer. It does not own the object, whose life depends on
 * its owner alone.
 */
#include "base/utils/uCorvanIntf.h"

#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SharedInterfacesTestUnit {

namespace {

// A filter window: its own first operation has the inherited signature.
class TFakeTableFilter : public TForm, public ITableFilterIntf {
public:
    using TForm::TForm;
    // Counts calls through both interfaces, since one override serves them both.
    int calls = 0;
    bool ProcessSelectedRecords(const TSelectionList &, const TShowOption &) override
    {
        ++calls;
        return true;
    }
    void SetActiveSelector(TCustomForm *) override {}
    bool CheckFormID(const QString &id) override { return id == QLatin1String("7"); }
};

// The interface has no operations to override, so being derived from it is all that can be
// detected.
class TFakeScanner : public TComponent, public IFingerPrintIntf {
public:
    using TComponent::TComponent;
};

class TFakeDialog : public TForm, public IBaseCommonIntf, public ISplashIntf {
public:
    using TForm::TForm;
    // Starts at -1 because the test notifies with 0, which would not show as a change from 0.
    int splash = -1;
    // The two overloads return different results, so a caller can tell which one was reached.
    TModalResult DoShowForm(int, const TShowOption &) override { return mrOk; }
    TModalResult DoShowForm(int, const TShowOption &, const TDialogParams &, Variant *) override { return mrCancel; }
    void SetFormRights(int, bool) override {}
    bool CheckFormID(const QString &) override { return false; }
    bool CheckQueryFormID(int id) override { return id == 5; }
    void NotifySplash(int o) override { splash = o; }
};

// The record and option types belong to the form registry; these fakes never look inside them, so a stand-in
// object of the right reference type is enough here.
alignas(16) char g_placeholder[64];
// The reference is passed along and not read. A fake that starts to look at its records needs a
// real list here instead.
const TSelectionList &noRecords()
{
    return *reinterpret_cast<const TSelectionList *>(g_placeholder);
}
const TShowOption &noOption()
{
    return *reinterpret_cast<const TShowOption *>(g_placeholder);
}

}   // namespace

TEST(SharedInterfaces, TableFilterSlotsZeroAndOneReachTheSameMember)
{
    TFakeTableFilter f(nullptr);
    IUsingSelectorIntf *asSelectorUser = Supports<IUsingSelectorIntf>(&f);
    ITableFilterIntf *asFilter = Supports<ITableFilterIntf>(&f);
    ASSERT_TRUE(asSelectorUser && asFilter);
    EXPECT_TRUE(asSelectorUser->ProcessSelectedRecords(noRecords(), noOption()));
    EXPECT_TRUE(asFilter->ProcessSelectedRecords(noRecords(), noOption()));
    // Both calls landed on the same object and the same member; a separate slot would have left
    // the count at 1.
    EXPECT_EQ(f.calls, 2);
    EXPECT_TRUE(asFilter->CheckFormID(QStringLiteral("7")));
}

TEST(SharedInterfaces, ObjectsAnswerOnlyForWhatTheirClassImplements)
{
    TFakeTableFilter filter(nullptr);
    TFakeScanner scanner(nullptr);
    TFakeDialog dialog(nullptr);
    TForm plain(nullptr);

    // The lists are compared in order. The dialog names IBaseCommonIntf first among its bases, yet
    // ISplashIntf is expected first, so the order does not follow the class declaration. A null
    // object gives an empty list.
    struct Case {
        TObject *obj;
        QStringList expected;
    } cases[] = {
        {&filter, {IID_IUsingSelectorIntf, IID_ITableFilterIntf}},
        {&scanner, {IID_IFingerPrintIntf}},   // a marker with no operations still answers
        {&dialog, {IID_ISplashIntf, IID_IBaseCommonIntf}},
        {&plain, {}},
        {nullptr, {}},
    };
    for (const Case &c : cases) EXPECT_EQ(SupportedInterfaces(c.obj), c.expected);

    EXPECT_EQ(Supports<IBaseIntf>(&dialog), nullptr);   // a dialog is not taken for a screen
    EXPECT_EQ(Supports<IBaseCommonIntf>(&filter), nullptr);
}

TEST(SharedInterfaces, QueryByIdentifierIgnoresCaseAndBraces)
{
    TFakeDialog dialog(nullptr);
    // One identifier in three spellings: braces and capitals, bare lower case, and mixed case with
    // blanks around it.
    const QString ids[] = {QStringLiteral("{97FB1C9D-B4D1-441B-8DA4-46B5800A7D8F}"),
                           QStringLiteral("97fb1c9d-b4d1-441b-8da4-46b5800a7d8f"),
                           QStringLiteral(" {97fb1c9d-B4D1-441B-8DA4-46B5800A7D8F} ")};
    for (const QString &id : ids) {
        IInterface *i = QueryInterface(&dialog, id);
        ASSERT_NE(i, nullptr) << id.toStdString();
        // QueryInterface returns the general IInterface, so the cast is needed to reach the
        // operations. The answer for form 5 then shows that the pointer leads to this dialog.
        auto *common = dynamic_cast<IBaseCommonIntf *>(i);
        ASSERT_NE(common, nullptr);
        EXPECT_TRUE(common->CheckQueryFormID(5));
    }
    EXPECT_FALSE(Supports(&dialog, QStringLiteral("{00000000-0000-0000-0000-000000000000}")));
    // An empty identifier matches nothing.
    EXPECT_FALSE(Supports(&dialog, QString()));
    EXPECT_FALSE(Supports(&dialog, IID_IBaseIntf));
    // The two overloads of DoShowForm stay apart.
    IBaseCommonIntf *c = Supports<IBaseCommonIntf>(&dialog);
    EXPECT_EQ(c->DoShowForm(1, noOption()), mrOk);
}

TEST(SharedInterfaces, DroppingAnInterfaceLeavesTheObjectAlive)
{
    TComponent owner(nullptr);
    // The owner deletes the dialog when the test ends, so the test must not delete it.
    auto *dialog = new TFakeDialog(&owner);
    TWeak<TFakeDialog> weak(dialog);
    {
        // The interface pointer is not counted: leaving this block releases nothing, unlike
        // platforms where the last interface reference frees the object.
        ISplashIntf *s = Supports<ISplashIntf>(static_cast<TObject *>(dialog));
        ASSERT_NE(s, nullptr);
        s->NotifySplash(0);
    }
    // The weak pointer turns false if the dialog is destroyed, so this has to hold before the
    // dialog is used again below.
    ASSERT_TRUE(weak);
    EXPECT_EQ(dialog->splash, 0);
}
}
