// The posted-document windows drawn by the Qt renderer and worked through real window events (pictures in
// <build>/screenshots): the posted-document screen (its lines clicked and moved through, nothing changing), the
// attribute editor (an editor clicked), the document chain (a kind of link clicked on the quick-links panel switches
// the grid), each closed by its window's close button and, opened again, by Escape; the annulment dialog confirmed
// by typing a reason and Enter, and cancelled by Escape, its Cancel button and its close button. No window is left.
#include "base/formbases/BaseEditPostedDocument.h"
#include "base/formbases/uBrNavigateDoc.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/formbases/uEdPostDocumentEdit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/ScreenDecl.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtPostedDocumentTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Besides the waiting and saving helpers this one brings in `when`, with which the modal dialog
// test sets up its work before the dialog opens.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

// A concrete screen over the posted-document base. SetUp makes form 10111 create this class, so
// the base's own behaviour is what the test works on.
class TfQtPostedProbe : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    // Answers with a fixed array of two zeros, so the result doesn't depend on the document
    // opened.
    void GetDocumentInfo(Variant &Info) override { Info = VarArrayOf({Variant(0), Variant(0)}); }
};
// The declaration sets the caption and names PopUpButtonClick as a handler of the screen. It is
// tied to the class through its typeid.
const TScreenDeclaration qtPostedProbeDeclaration(typeid(TfQtPostedProbe), R"~(
set self Caption="Осчетоводен документ - проба"
)~",
                                                  {SCREEN_HANDLER(TfQtPostedProbe, PopUpButtonClick)});

// The server counts every document's links 1 to 13.
std::shared_ptr<ProcedureRegistry> withCounts()
{
    // Builds a new registry from the standard entries instead of changing the standard one, so the
    // replaced procedure exists only for servers given this copy.
    auto r = std::make_shared<ProcedureRegistry>();
    for (const SqlRoutineEntry *e : ProcedureRegistry::Standard().Entries()) {
        // The standard version is left out, whatever the case of its name, so that the one added
        // after the loop is the only routine of that name.
        if (e->name.compare(QLatin1String("srv_GetCountOfDocs"), Qt::CaseInsensitive) == 0) continue;
        // Each kind of routine has its own Add call. Procedures and table functions carry their
        // body in `routine`, scalar functions in `scalar`.
        if (e->kind == SqlRoutineKind::Procedure) r->AddProcedure(e->name, e->minArgs, e->maxArgs, e->routine);
        if (e->kind == SqlRoutineKind::TableFunction) r->AddTableFunction(e->name, e->minArgs, e->maxArgs, e->routine);
        if (e->kind == SqlRoutineKind::ScalarFunction) r->AddScalarFunction(e->name, e->minArgs, e->maxArgs, e->scalar);
    }
    // Minimum and maximum are both 8, so the procedure is registered for exactly eight arguments,
    // whose values it ignores. It answers with one row: 0 in Result and the array of counts in
    // Values.
    r->AddProcedure(QStringLiteral("srv_GetCountOfDocs"), 8, 8, [](Database &, const QList<Variant> &) {
        SqlResult out;
        out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
        out.columns.append({QStringLiteral("Values"), QString(), QString(), QString()});
        TVariantArray values;
        // The count at zero-based position n is n + 1, so every kind of link has a different
        // number and a mix-up of positions shows. Position 6 holds 7, which the chain test checks
        // on the panel.
        for (int i = 1; i <= TfBrNavigateDoc::LinkTypeCount; ++i) values.append(Variant(i));
        out.rows.append({Variant(0), Variant(values)});
        return out;
    });
    return r;
}

class QtPostedDocumentTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-posted-document"));
        if (HasFatalFailure()) return;
        // The procedures are exchanged while the server is stopped. It runs again before writeIni
        // and login, so the login already meets the replaced procedure.
        server->Stop();
        server->Options().Procedures = withCounts();
        server->Start();
        writeIni();
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        // The probes join the class list for this test only; the package's own classes stay.
        classesBefore = FormClassCount();
        // The class count was taken just before this line. TearDown drops the classes from that
        // position on, so whatever is registered here must come after the count.
        RegisterFormClass<TfQtPostedProbe>();
        // These two classes are added only when the list doesn't have them yet, so a class that
        // was already registered is neither doubled nor dropped by TearDown.
        if (!GetRegisterFormClass(QStringLiteral("TfEdPostDocumentEdit"))) RegisterFormClass<TfEdPostDocumentEdit>();
        if (!GetRegisterFormClass(QStringLiteral("TfBrNavigateDoc"))) RegisterFormClass<TfBrNavigateDoc>();
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        // The card of form 10111 is looked up after login and pointed at the probe class by name.
        // A request for 10111 with so_Normal then opens a TfQtPostedProbe.
        TFormData *card = GetFromDataObject(QStringLiteral("10111"), 0);
        ASSERT_NE(card, nullptr);
        card->FormClass = QStringLiteral("TfQtPostedProbe");
    }
    void TearDown() override
    {
        // The screens go before their classes are dropped from the list, and both happen before
        // the Qt service is replaced by the earlier one.
        FreeScreens();
        DropFormClassesFrom(classesBefore);
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    // A restriction with a single condition, D_SaleHeader.Id = SD-1-0001. The outer array is the
    // list of conditions, so even one condition is wrapped twice.
    static Variant oneDocument()
    {
        return VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_SaleHeader.Id")), Variant(QStringLiteral("=")),
                                       Variant(QStringLiteral("SD-1-0001")), Variant(QString())})});
    }
    // Runs the request and then finds the screen by its class, not by a form id, since 10111 leads
    // to different classes depending on the show option. Returns null with the failure recorded
    // when no such screen is open.
    template <class T> T *open(const std::function<void()> &request)
    {
        request();
        T *f = FindOpenScreen<T>();
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        f->SetBounds(40, 40, 900, 520);
        EXPECT_TRUE(Kit::waitUntil([f] { return realevents::IsWindowShown(f); }, "the screen shown"));
        return f;
    }
    // Closes by the window's button, opens again and closes by Escape after `focus` has the focus.
    template <class T>
    void closeBothWays(T *f, const std::function<T *()> &reopen, const std::function<TControl *(T *)> &focus)
    {
        // The form may be freed during the wait, so it is watched through a weak reference: null
        // and Closed both count as closed.
        TWeak<T> weak(f);
        ASSERT_TRUE(realevents::PressCloseButton(f));
        ASSERT_TRUE(Kit::waitUntil([&weak] { return !weak || weak->Closed(); }, "closed by its button"));
        Application()->ProcessMessages();
        f = reopen();
        ASSERT_NE(f, nullptr);
        // The click puts the focus on a control inside the reopened window, so Escape is tried
        // from there and not from whatever had the focus on opening.
        ASSERT_TRUE(realevents::Click(focus(f)));
        Kit::settle();
        TWeak<T> again(f);
        ASSERT_TRUE(realevents::PressKey(f, Qt::Key_Escape));
        ASSERT_TRUE(Kit::waitUntil([&again] { return !again || again->Closed(); }, "closed by Escape"));
        Application()->ProcessMessages();
    }
    int classesBefore = 0;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtPostedDocumentTest, APostedDocumentsLinesTakeClicksAndKeysAndStayUnchanged)
{
    // Kept as a lambda because the same request opens the screen twice: here and again inside
    // closeBothWays.
    auto request = [] { EXPECT_EQ(RequestForm(10111, {so_Normal}, Variant::Null(), oneDocument()), 0); };
    auto *p = open<TfQtPostedProbe>(request);
    ASSERT_NE(p, nullptr);
    const int lines = p->cdsDetail->RecordCount();
    ASSERT_GT(lines, 1);
    // Read before any click, while the detail data stands where opening left it. It is compared
    // below with the first line's code.
    const QString code = p->cdsDetail->FieldByName("Code")->AsString();
    ASSERT_TRUE(realevents::Click(p->dbgDetail));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(p->dbgDetail)));
    // Down and Up are a pair: the cursor moves off a line and back again, which would post or
    // start an edit if the grid allowed one.
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Down));
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Up));
    Kit::settle();
    // Both data sets must still be browsing, with the same number of lines and no pending change.
    // Together these show that neither the click nor the keys began an edit or added a line.
    EXPECT_EQ(p->cdsDetail->State(), dsBrowse);
    EXPECT_EQ(p->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(p->cdsDetail->RecordCount(), lines);
    EXPECT_EQ(p->cdsDetail->ChangeCount(), 0);
    // The click may have landed on any line, so the cursor goes to the first one before the codes
    // are compared.
    p->cdsDetail->First();
    EXPECT_EQ(p->cdsDetail->FieldByName("Code")->AsString(), code);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(p), QStringLiteral("posted_document"));
    closeBothWays<TfQtPostedProbe>(
        p, [this, request] { return open<TfQtPostedProbe>(request); },
        [](TfQtPostedProbe *f) -> TControl * { return f->dbgDetail; });
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(QtPostedDocumentTest, TheAttributeEditorShowsItsHeaderEditorsAndClosesBothWays)
{
    // The same form id and document as in the probe test; only so_EditPostDocument differs, and
    // with it the screen is a TfEdPostDocumentEdit.
    auto request = [] { EXPECT_EQ(RequestForm(10111, {so_EditPostDocument}, Variant::Null(), oneDocument()), 0); };
    auto *e = open<TfEdPostDocumentEdit>(request);
    ASSERT_NE(e, nullptr);
    // The editor is found by its component name. The cast gives null both when the name is missing
    // and when it belongs to another kind of control, and the next line catches either.
    auto *number = dynamic_cast<TDBEdit *>(e->FindComponent(QStringLiteral("dbeDocumentNo")));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Text(), "ПД00000001");
    ASSERT_TRUE(realevents::Click(number));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(number)));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(e), QStringLiteral("posted_document_attributes"));
    closeBothWays<TfEdPostDocumentEdit>(
        e, [this, request] { return open<TfEdPostDocumentEdit>(request); },
        [](TfEdPostDocumentEdit *f) -> TControl * {
            return dynamic_cast<TControl *>(f->FindComponent(QStringLiteral("dbeDocumentNo")));
        });
}

TEST_F(QtPostedDocumentTest, AClickOnAKindOfLinkInTheChainSwitchesItsGrid)
{
    // The document is handed over as default values and not as a restriction: its id, number, date
    // written as year, month and day (20240603 is 3 June 2024), and two zeros for SaleOrPurchase
    // and DocType.
    auto request = [] {
        TDefaultValues v;
        v.append({QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001"))});
        v.append({QStringLiteral("DocumentNo"), Variant(QStringLiteral("ПД00000001"))});
        v.append({QStringLiteral("DocumentDate"), Variant(QStringLiteral("20240603"))});
        v.append({QStringLiteral("SaleOrPurchase"), Variant(0)});
        v.append({QStringLiteral("DocType"), Variant(0)});
        // An empty selection, passed by address, so it has to live until RequestForm returns.
        TSelectionList none;
        EXPECT_EQ(RequestForm(2050, TShowOption(), Variant::Null(), Variant::Null(), Variant::Null(), &none, v), 0);
    };
    auto *c = open<TfBrNavigateDoc>(request);
    ASSERT_NE(c, nullptr);
    // The panel's item 6 must show the seventh count from the replaced server procedure, which is
    // 7. This proves that the counts reach their own rows.
    EXPECT_EQ(c->ibFloat->Panels(0)->Items(6)->IntValue(), 7);
    Kit::settle(60);
    // The row of "Счетоводни записи" on the panel, clicked by the mouse.
    QWidget *bar = TQtUIService::WidgetOf(c->ibFloat);
    ASSERT_NE(bar, nullptr);
    // The row's widget is found by its object name, made of "item0_" and the number of the link
    // kind, so the click follows the enum and not a position on the screen.
    QWidget *row = bar->findChild<QWidget *>(QStringLiteral("item0_%1").arg(int(TfBrNavigateDoc::ltGLEntry)));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(realevents::ClickWidget(row));
    // Both values are waited for because the click is delivered as a window event. The form id
    // stays 2050 while the data set index has to become 11.
    ASSERT_TRUE(Kit::waitUntil([c] { return c->UsedCDSIndex() == 11 && c->UsedFormId() == 2050; }, "the GL entries"));
    // The demo keeps no general-ledger view before posting is installed: the grid stays empty.
    EXPECT_EQ(c->cdsMaster->RecordCount(), 0);
    EXPECT_EQ(c->cbDocumentId->Text(), "ПД00000001");
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(c), QStringLiteral("document_chain"));
    closeBothWays<TfBrNavigateDoc>(
        c, [this, request] { return open<TfBrNavigateDoc>(request); },
        [](TfBrNavigateDoc *f) -> TControl * { return f->dbgMaster; });
}

TEST_F(QtPostedDocumentTest, TheAnnulmentDialogIsConfirmedByEnterAndCancelledEveryOtherWay)
{
    // How names the case in failure messages, Work acts on the dialog while it is open, and Result
    // is the outcome expected from ShowModal.
    struct Case {
        const char *How;
        std::function<void(TfEdAnnulDocument *)> Work;
        TModalResult Result;
    };
    const QList<Case> cases = {
        {"a reason typed and Enter",
         [](TfEdAnnulDocument *d) {
             // The dialog isn't clicked first, so it must put the focus on the reason by itself.
             EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(d->eAnnulReason)));
             // End comes first so that the letters go after the text already there: "Грешка "
             // becomes "Грешка xy".
             for (Qt::Key k : {Qt::Key_End, Qt::Key_X, Qt::Key_Y}) EXPECT_TRUE(realevents::PressKey(d, k));
             EXPECT_TRUE(Kit::waitUntil([d] { return d->eAnnulReason->Text().endsWith("xy"); }, "the reason typed"));
             Kit::settle(60);
             Kit::save(TQtUIService::Grab(d), QStringLiteral("annul_document"));
             EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Return));
         },
         mrOk},
        {"the OK button", [](TfEdAnnulDocument *d) { EXPECT_TRUE(realevents::Click(d->btnOK)); }, mrOk},
        {"Esc", [](TfEdAnnulDocument *d) { EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Escape)); }, mrCancel},
        {"the Cancel button", [](TfEdAnnulDocument *d) { EXPECT_TRUE(realevents::Click(d->btnCancel)); }, mrCancel},
        {"the close button", [](TfEdAnnulDocument *d) { EXPECT_TRUE(realevents::PressCloseButton(d)); }, mrCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.How);
        auto *d = new TfEdAnnulDocument(Application());
        d->eAnnulReason->SetText(QStringLiteral("Грешка "));
        // ShowModal doesn't return until the dialog closes, so the work must be set up before it.
        // Capturing `c` by reference is enough, because the work runs inside ShowModal, within
        // this pass of the loop.
        Kit::when([d] { return realevents::ActiveWindowForm() == d; }, [d, &c] { c.Work(d); }, "the dialog in front");
        const TModalResult result = d->ShowModal();
        // Any result other than mrOk is taken as a cancel, so the ways out needn't agree on one
        // exact code.
        EXPECT_EQ(result == mrOk ? mrOk : mrCancel, c.Result);
        // Only the first case types a reason; the OK button case also ends in mrOk but leaves the
        // text as it was set.
        if (c.Result == mrOk && QString::fromLatin1(c.How).startsWith(QLatin1String("a reason")))
            EXPECT_EQ(d->eAnnulReason->Text(), "Грешка xy");
        // The dialog outlives ShowModal, which is why its text can still be read above. It is
        // freed here so the next case starts with a new one.
        FreeComponentNow(d);
        Kit::settle();
    }
}

}
