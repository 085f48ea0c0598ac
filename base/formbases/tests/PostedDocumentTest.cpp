// Posted documents against the real application server: the posted-document screen is read-only and opens the
// document chain with the document's identity by position; the attribute editor the registry opens for
// so_EditPostDocument builds its header editors from the field list and changes the contragent through the
// server's procedure in a transaction; the annulment dialog; the document chain's filters, counts and document
// choice. The sale card's catalogue entry (10111: D_SaleHeader and its lines) stands in for a posted document's
// screen; the server's counts and contragent change are the test's own routines, so what they received is seen.
#include "base/formbases/BaseEditPostedDocument.h"
#include "base/formbases/uBrNavigateDoc.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/formbases/uEdPostDocumentEdit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/ScreenDecl.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include <QtCore/QMutex>
#include "platform/ui/UIService.h"

#include <QSet>
#include <climits>

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PostedDocumentTestUnit {

namespace {

// A posted-document screen whose document type the test sets.
class TfPostedProbe : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    // Hands out whatever the test stored in info. Element 0 ends up as the SaleOrPurchase entry
    // and element 1 as the DocType entry of NavigateDefaultValues, so the default pair gives 0 and
    // 1 there.
    void GetDocumentInfo(Variant &Info) override { Info = info; }
    // Public so that a test can replace it between two calls. Null, a plain number or an array of
    // one element makes the navigation report an undefined document type instead of opening the
    // chain.
    Variant info = VarArrayOf({Variant(0), Variant(1)});
};
const TScreenDeclaration postedProbeDeclaration(typeid(TfPostedProbe), R"~(
set self Caption="Осчетоводен документ - проба"
)~",
                                                {SCREEN_HANDLER(TfPostedProbe, PopUpButtonClick)});

// The document chain with the query switches it asks for recorded.
class TfNavigateProbe : public TfBrNavigateDoc {
public:
    using TfBrNavigateDoc::TfBrNavigateDoc;
    // Records the request before handing it on, so it is listed whatever the base class does with
    // it. The base call must stay: the tests also check the dataset index and the document text
    // after the real switch.
    void ReloadQuery(int FormId, const Variant &Filter, int DSIndex) override
    {
        switches.append({FormId, DSIndex, Filter});
        TfBrNavigateDoc::ReloadQuery(FormId, Filter, DSIndex);
    }
    // Filled by position in ReloadQuery, in the order form, dataset index, filter. That differs
    // from the parameter order there, so moving a field here would swap the two integers
    // unnoticed.
    struct TSwitch {
        int FormId, DsIndex;
        Variant Filter;
    };
    // The switches in the order they were asked for. A size that stays the same after a click is
    // how the tests see that a kind of entry has no list.
    QList<TSwitch> switches;
};
const TScreenDeclaration navigateProbeDeclaration(typeid(TfNavigateProbe), "");

// What the test's server routines received and answer.
struct TServerSide {
    // Taken by the routines while they append and by countRequests and changeRequests while they
    // copy a list out, so a test compares a copy that a later request cannot alter.
    QMutex lock;
    QList<QList<Variant>> counts;    // the arguments of every count request
    QList<QList<Variant>> changes;   // of every contragent change
    // The Result value that the contragent routine returns. With 0 the editor goes on to save;
    // with 1 it shows its refusal and the transaction is rolled back.
    int changeAnswer = 0;
};

// The counts of a document: "PD-A" counts 1 to 13, "PD-B" 13 down to 1, any other is refused.
SqlResult countsOf(TServerSide &Side, const QList<Variant> &args)
{
    {
        // Held for the append only. The answer is built from the arguments and needs no lock.
        QMutexLocker hold(&Side.lock);
        Side.counts.append(args);
    }
    // The document is the fifth of the eight arguments. The tests find the company at 0, the side
    // at 5, the kind at 6 and the contragent at 7.
    const QString doc = VarToStr(args.value(4));
    SqlResult out;
    // The answer is one row of two columns: Result as an integer, and Values without a type, as it
    // carries an array of counts.
    out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
    out.columns.append({QStringLiteral("Values"), QString(), QString(), QString()});
    if (doc != QLatin1String("PD-A") && doc != QLatin1String("PD-B")) {
        // The request is already recorded at this point, so a refused document still shows in
        // countRequests. This is also the answer for the sale document SD-1-0001, whose test looks
        // at the arguments and not at the counts.
        out.rows.append({Variant(-1), Variant::Null()});
        return out;
    }
    TVariantArray values;
    // One count for each link kind, placed at the index of that kind. PD-A gives 1, 2 up to 13 and
    // PD-B gives 13, 12 down to 1, so counts that are shifted or left over from the other document
    // are seen.
    for (int i = 0; i < TfBrNavigateDoc::LinkTypeCount; ++i)
        values.append(Variant(doc == QLatin1String("PD-A") ? i + 1 : TfBrNavigateDoc::LinkTypeCount - i));
    out.rows.append({Variant(0), Variant(values)});
    return out;
}

// Builds a registry with the standard routines, except that the two named in own are replaced by
// routines that record into Side. The rest must be carried over, because this registry takes the
// place of the server's whole set.
std::shared_ptr<ProcedureRegistry> routinesFor(const std::shared_ptr<TServerSide> &Side)
{
    auto r = std::make_shared<ProcedureRegistry>();
    // The order counts: own[0] is registered below as the count routine and own[1] as the
    // contragent change.
    const QStringList own = {QStringLiteral("srv_GetCountOfDocs"), QStringLiteral("usp_ChangePostDocContragent")};
    for (const SqlRoutineEntry *e : ProcedureRegistry::Standard().Entries()) {
        // The names are compared without regard to case, and the standard versions are left out so
        // that each of the two names is registered once, with the test's routine.
        if (own.contains(e->name, Qt::CaseInsensitive)) continue;
        // Each kind has its own registration call. A scalar function is carried by e->scalar,
        // while procedures and table functions are carried by e->routine; entries of kind None are
        // dropped.
        switch (e->kind) {
        case SqlRoutineKind::Procedure:
            r->AddProcedure(e->name, e->minArgs, e->maxArgs, e->routine);
            break;
        case SqlRoutineKind::TableFunction:
            r->AddTableFunction(e->name, e->minArgs, e->maxArgs, e->routine);
            break;
        case SqlRoutineKind::ScalarFunction:
            r->AddScalarFunction(e->name, e->minArgs, e->maxArgs, e->scalar);
            break;
        case SqlRoutineKind::None:
            break;
        }
    }
    // Registered for exactly eight arguments, which is why countsOf can read index 4 directly. The
    // lambda holds the shared pointer by value, so the records live as long as the registry does.
    r->AddProcedure(own[0], 8, 8, [Side](Database &, const QList<Variant> &args) { return countsOf(*Side, args); });
    // Writes the business group's city before it answers, so a rollback shows.
    r->AddProcedure(own[1], 6, 6, [Side](Database &db, const QList<Variant> &args) {
        // Copied under the lock and returned after the database work, so the lock is not held
        // during the caller check and the update.
        int answer = 0;
        {
            QMutexLocker hold(&Side->lock);
            Side->changes.append(args);
            answer = Side->changeAnswer;
        }
        // A writing routine checks who calls it first (the rule of them all).
        CheckRoutineCaller(db, QStringLiteral("usp_ChangePostDocContragent"), VarToStr(args.value(0)), QString(),
                           RoutineRight::None, {});
        db.Query(QStringLiteral("UPDATE N_BusinessGroup SET City = 'Сменен' WHERE Comp_Id = '1' AND Id = '1'"));
        SqlResult out;
        out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
        // One row with one integer, the form in which the editor gets its yes (0) or no (1 in the
        // refusal test).
        out.rows.append({Variant(answer)});
        return out;
    });
    return r;
}

// Each test gets a server restarted with the recording routines, two probe screens in the class
// list and two catalogue entries pointed at them. Tests act on the screens and then compare three
// views: the controls, the requests recorded in side, and the database read through peek.
class PostedDocumentTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("posted-document"));
        // A fatal assertion inside SetUpScreens returns only from that function. Without this
        // check SetUp would go on and use a server that may not have been created.
        if (HasFatalFailure()) return;
        // The routine registry is exchanged while the server is stopped, and the start that
        // follows brings it into service. The login comes after this, so the session belongs to
        // the restarted server.
        server->Stop();
        server->Options().Procedures = routinesFor(side);
        server->Start();
        writeIni();
        // The probes join the class list for this test only; the package's own classes stay.
        classesBefore = FormClassCount();
        // Registered after classesBefore was taken, so TearDown can drop everything from that
        // index on and leave the earlier classes in place.
        RegisterFormClass<TfPostedProbe>();
        RegisterFormClass<TfNavigateProbe>();
        // Added only when the list does not have the class yet. If it is added here it lies behind
        // classesBefore and is dropped again with the probes.
        if (!GetRegisterFormClass(QStringLiteral("TfEdPostDocumentEdit"))) RegisterFormClass<TfEdPostDocumentEdit>();
        if (!GetRegisterFormClass(QStringLiteral("TfBrNavigateDoc"))) RegisterFormClass<TfBrNavigateDoc>();
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        // The sale card's entry shows the posted probe, the chain's the recording chain.
        TFormData *card = GetFromDataObject(QStringLiteral("10111"), 0);
        ASSERT_NE(card, nullptr);
        // Applies to the normal opening of 10111. The same entry requested with
        // so_EditPostDocument still opens TfEdPostDocumentEdit, which openEditor relies on.
        card->FormClass = QStringLiteral("TfPostedProbe");
        TFormData *chain = GetFromDataObject(QStringLiteral("2050"), 0);
        ASSERT_NE(chain, nullptr);
        chain->FormClass = QStringLiteral("TfNavigateProbe");
    }
    void TearDown() override
    {
        // The order matters: the screens go first, as they are objects of the classes dropped
        // next, and the peek session is closed before the base class tears down the server it is
        // connected to.
        FreeScreens();
        DropFormClassesFrom(classesBefore);
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // A filter is an array of rows, and each row has four elements: field, operator, value and a
    // fourth left empty here. For SD-1-0001 the single row reads D_SaleHeader.Id = SD-1-0001,
    // which is why the screens opened with it hold one record.
    static Variant oneDocument(const char *id)
    {
        return VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_SaleHeader.Id")), Variant(QStringLiteral("=")),
                                       Variant(QString::fromLatin1(id)), Variant(QString())})});
    }
    // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. The
    // result may be null, so callers assert on it before using the screen.
    TfPostedProbe *openPosted(const char *id = "SD-1-0001")
    {
        EXPECT_EQ(RequestForm(10111, {so_Normal}, Variant::Null(), oneDocument(id)), 0);
        return FindOpenScreen<TfPostedProbe>();
    }
    // The same FormID and filter as openPosted; only the show option differs, and it is what makes
    // the registry choose the attribute editor.
    TfEdPostDocumentEdit *openEditor(const char *id = "SD-1-0001")
    {
        EXPECT_EQ(RequestForm(10111, {so_EditPostDocument}, Variant::Null(), oneDocument(id)), 0);
        return FindOpenScreen<TfEdPostDocumentEdit>();
    }
    // The chain opened as the posted screens open it.
    TfNavigateProbe *openChain(const TDefaultValues &values)
    {
        // An empty list, passed only to reach the default values, which are the last parameter. No
        // filter is given either: the chain builds its own filters from the values.
        TSelectionList none;
        EXPECT_EQ(RequestForm(2050, TShowOption(), Variant::Null(), Variant::Null(), Variant::Null(), &none, values),
                  0);
        return FindOpenScreen<TfNavigateProbe>();
    }
    // Builds the entries in the order in which the chain reads them: Id, number, date, side, kind
    // and, at index 5, the applied-to document. A Null appliesTo leaves that entry out, so the
    // list then has five entries instead of six.
    static TDefaultValues chainDefaults(const char *doc, int side, int kind, const Variant &appliesTo = Variant::Null())
    {
        TDefaultValues v;
        v.append({QStringLiteral("Id"), Variant(QString::fromLatin1(doc))});
        v.append({QStringLiteral("DocumentNo"), Variant(QStringLiteral("№ ") + QString::fromLatin1(doc))});
        v.append({QStringLiteral("DocumentDate"), Variant(QStringLiteral("20240603"))});
        v.append({QStringLiteral("SaleOrPurchase"), Variant(side)});
        v.append({QStringLiteral("DocType"), Variant(kind)});
        if (!appliesTo.IsNull()) v.append({QStringLiteral("AppliesToDocID"), appliesTo});
        return v;
    }
    // Reads the counts from the first panel in item order. The item index is the link kind, so
    // position 4 of the result is the count of link 4.
    static QList<int> counts(TfBrNavigateDoc *c)
    {
        QList<int> out;
        TInspectorPanel *p = c->ibFloat->Panels(0);
        for (int i = 0; i < p->ItemCount(); ++i) out << p->Items(i)->IntValue();
        return out;
    }
    static QStringList items(TComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->Items()->Count(); ++i) out << combo->Items()->Strings(i);
        return out;
    }
    // Clicks the panel item whose index is the link kind, so the lt constants can be passed
    // directly.
    static void click(TfBrNavigateDoc *c, int link) { c->ibFloat->ItemClick(c->ibFloat->Panels(0)->Items(link)); }
    // Turns a filter of exactly one row into its texts, for example dv_Entry.Document_Id, =, PD-A
    // and an empty fourth. Anything else, Null included, gives an empty list, so a comparison with
    // an expected row fails instead of reading past the array.
    static QStringList filterRow(const Variant &filter)
    {
        QStringList out;
        if (!VarIsArray(filter) || filter.Count() != 1) return out;
        const Variant row = filter[filter.LowBound()];
        for (int i = 0; i < row.Count(); ++i) out << VarToStr(row[row.LowBound() + i]);
        return out;
    }
    // Logs in on the first call and keeps the session until TearDown. It is separate from the
    // application's own connection, so the value comes from the database and not from a screen's
    // dataset.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // Returns a copy made under the lock. A caller that wants later requests has to call again,
    // since the copy does not grow.
    QList<QList<Variant>> countRequests()
    {
        QMutexLocker hold(&side->lock);
        return side->counts;
    }
    QList<QList<Variant>> changeRequests()
    {
        QMutexLocker hold(&side->lock);
        return side->changes;
    }

    // The number of registered classes before SetUp added its own, and so the index from which
    // TearDown drops them.
    int classesBefore = 0;
    // Created with the fixture, before SetUp hands it to the routines, and shared with them. A
    // test may therefore set changeAnswer before it opens the editor.
    std::shared_ptr<TServerSide> side = std::make_shared<TServerSide>();
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

// The refusal is checked on two levels. The actions must show as disabled, and then the commands
// are run all the same; the dataset, the stored lines and the number of count requests must be as
// they were.
TEST_F(PostedDocumentTest, APostedScreenIsReadOnlyAndItsInsertDeleteAndPostDoNothing)
{
    TfPostedProbe *p = openPosted();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->cdsMaster->RecordCount(), 1);
    // The line count before the commands, compared afterwards both with the open dataset and with
    // the table itself. It must be above 0, or a deletion could not be noticed.
    const int lines = p->cdsDetail->RecordCount();
    ASSERT_GT(lines, 0);
    for (const TCDSOptions &o : p->pblUsedCDS) EXPECT_TRUE(o.CDS->ReadOnly()) << o.CDS->Name().toStdString();
    EXPECT_FALSE(p->dsMaster->AutoEdit());
    EXPECT_FALSE(p->dsDetail->AutoEdit());
    p->CustomUpdateActionState();
    EXPECT_TRUE(p->acEditRecord->Enabled());
    EXPECT_FALSE(p->acInsertRecord->Enabled());
    EXPECT_FALSE(p->acDeleteRecord->Enabled());
    EXPECT_FALSE(p->CheckDataModification(true, true, true));
    const int before = countRequests().size();
    // The handlers are called directly, so it is their own check that is tested and not only the
    // disabled state of the actions.
    p->acInsertRecordExecute(nullptr);
    p->acDeleteRecordExecute(nullptr);
    p->acPostDocument->Execute();
    p->acPostAndPrintDocument->Execute();
    EXPECT_EQ(p->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(p->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(p->cdsDetail->RecordCount(), lines);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleLine WHERE Master_Id = 'SD-1-0001'"), QString::number(lines));
    EXPECT_EQ(countRequests().size(), before);
    // The document menu: save-as-template first, then the chain and the attribute editing; copying hidden.
    TMenuItem *root = p->pmDocument->Items();
    EXPECT_EQ(root->IndexOf(p->miSaveOperationTemplate), 0);
    EXPECT_EQ(root->IndexOf(p->N1), 1);
    EXPECT_EQ(root->IndexOf(p->miEditPostDoc), 2);
    EXPECT_EQ(p->miEditPostDoc->Caption(), "Редакция реквизити");
    EXPECT_EQ(p->acNavigateDoc->Caption(), "Навигация");
    EXPECT_FALSE(p->acLoadCopyTemplate1->Visible());
    EXPECT_FALSE(p->miLoadOperationTemplate->Visible());
    // Closing asks nothing (an unexpected question fails the test).
    p->Close();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfPostedProbe>(), nullptr);
}

TEST_F(PostedDocumentTest, TheChainOpensWithTheDocumentsDefaultValuesAndCounts)
{
    TfPostedProbe *p = openPosted();
    ASSERT_NE(p, nullptr);
    TDefaultValues values;
    ASSERT_TRUE(p->NavigateDefaultValues(values));
    // The sale header has a contragent and an applied-to document column, empty on an invoice: 8 entries, 6 empty.
    ASSERT_EQ(values.size(), 8);
    EXPECT_EQ(values[0].FieldName, "Id");
    EXPECT_EQ(VarToStr(values[0].Value), "SD-1-0001");
    EXPECT_EQ(VarToStr(values[1].Value), "ПД00000001");
    EXPECT_EQ(values[3].FieldName, "SaleOrPurchase");
    EXPECT_EQ(values[3].Value.ToInt(), 0);
    EXPECT_EQ(values[4].Value.ToInt(), 1);
    EXPECT_EQ(values[5].FieldName, "AppliesToDoc_ID");   // the header's column, empty on an invoice
    EXPECT_TRUE(VarToStr(values[5].Value).isEmpty());
    // The sale header has no AppliesToDoc_Type column, yet its entry is kept without a name. It
    // holds the place, so that the contragent stays at index 7, where the chain looks for it.
    EXPECT_TRUE(values[6].FieldName.isEmpty());
    EXPECT_EQ(values[7].FieldName, "Contragent_Id");
    EXPECT_EQ(VarToStr(values[7].Value), "1");
    for (const TDefaultValue &v : values) {
        EXPECT_EQ(v.CdsIndex, 0);
        EXPECT_FALSE(v.SameLine);
    }
    p->acNavigateDoc->Execute();
    TfNavigateProbe *c = FindOpenScreen<TfNavigateProbe>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->DocId(), "SD-1-0001");
    EXPECT_EQ(c->cbDocumentId->Text(), "ПД00000001");
    EXPECT_EQ(c->cbSaleOrPurch->ItemIndex(), 0);
    EXPECT_EQ(c->cbTypeDoc->ItemIndex(), 1);
    EXPECT_EQ(c->ContragentId(), "1");
    // The values are used up by the opening: what they held is now in the controls and in DocId
    // and ContragentId.
    EXPECT_TRUE(c->pblDefaultValues.isEmpty());
    // The server was asked for the document's counts with its side, kind and contragent.
    const QList<QList<Variant>> asked = countRequests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(VarToStr(asked[0][4]), "SD-1-0001");
    EXPECT_EQ(asked[0][5].ToInt(), 0);
    EXPECT_EQ(asked[0][6].ToInt(), 1);
    EXPECT_EQ(VarToStr(asked[0][7]), "1");
    EXPECT_EQ(VarToStr(asked[0][0]), "1");   // the session's company first
}

// Shows which entries are left out and which are kept empty. A missing column at the end shortens
// the list; a missing one before a present one leaves an empty entry. With AppliesToDoc_Type
// alone, index 5 is empty and the type stands at 6. If both spellings of the applied-to column
// exist, AppliesToDocID is the one taken.
TEST_F(PostedDocumentTest, TheChainsDefaultValuesFollowTheHeadersFields)
{
    // A header of the given fields, one record; the entries the chain gets.
    struct TCase {
        QStringList fields;
        QStringList names;   // the entries' field names, "" for an empty one
    } cases[] = {
        {{"ID", "DocumentNo", "DocumentDate"}, {"Id", "DocumentNo", "DocumentDate", "SaleOrPurchase", "DocType"}},
        {{"ID", "DocumentNo", "DocumentDate", "AppliesToDocID"},
         {"Id", "DocumentNo", "DocumentDate", "SaleOrPurchase", "DocType", "AppliesToDocID"}},
        {{"ID", "DocumentNo", "DocumentDate", "AppliesToDoc_Id", "AppliesToDoc_Type"},
         {"Id", "DocumentNo", "DocumentDate", "SaleOrPurchase", "DocType", "AppliesToDoc_ID", "AppliesToDoc_Type"}},
        {{"ID", "DocumentNo", "DocumentDate", "AppliesToDoc_Type"},
         {"Id", "DocumentNo", "DocumentDate", "SaleOrPurchase", "DocType", "", "AppliesToDoc_Type"}},
        {{"ID", "DocumentNo", "DocumentDate", "AppliesToDocID", "AppliesToDoc_Id", "AppliesToDoc_Type",
          "Contragent_Id"},
         {"Id", "DocumentNo", "DocumentDate", "SaleOrPurchase", "DocType", "AppliesToDocID", "AppliesToDoc_Type",
          "Contragent_Id"}},
    };
    for (const TCase &c : cases) {
        // Built directly instead of through RequestForm, so no server data gets in and the header
        // can have any fields. The form's number then has to be set by hand, and the screen is
        // freed at the end of each round.
        auto *p = new TfPostedProbe(Application());
        p->Construct();
        // The header is the test's own record: the screen's refusal of every change is not asked.
        p->dsMaster->OnStateChange = nullptr;
        p->pblForm_Id = 10111;
        // Other numbers than the probe's default 0 and 1, so that the expected 1 and 2 can only
        // come from this array.
        p->info = VarArrayOf({Variant(1), Variant(2)});
        for (const QString &f : c.fields) p->cdsMaster->AddFieldDef(f, TFieldType::ftWideString, 40);
        p->cdsMaster->CreateDataSet();
        p->cdsMaster->Append();
        // Each value carries the name of its column, so the value of an entry shows which column
        // it was read from.
        for (const QString &f : c.fields) p->cdsMaster->FieldByName(f)->SetAsString(QStringLiteral("v-") + f);
        p->cdsMaster->Post();
        TDefaultValues values;
        ASSERT_TRUE(p->NavigateDefaultValues(values));
        QStringList names;
        for (const TDefaultValue &v : values) names << v.FieldName;
        EXPECT_EQ(names, c.names) << c.fields.join(",").toStdString();
        EXPECT_EQ(VarToStr(values[0].Value), "v-ID");
        EXPECT_EQ(values[3].Value.ToInt(), 1);
        EXPECT_EQ(values[4].Value.ToInt(), 2);
        // The entry's name and the column's name differ in the case of their last letter: the
        // entry is called AppliesToDoc_ID, while its value v-AppliesToDoc_Id comes from the column
        // written with Id.
        if (c.names.size() > 5 && c.names[5] == "AppliesToDoc_ID")
            EXPECT_EQ(VarToStr(values[5].Value), "v-AppliesToDoc_Id");
        if (c.names.size() > 5 && c.names[5].isEmpty()) EXPECT_TRUE(values[5].Value.IsEmpty());
        FreeComponentNow(p);
    }
}

// Tries three values that do not hold a side and a kind: Null, a plain number and an array one
// element short. One screen serves for all three, as the document type is asked for again at each
// navigation.
TEST_F(PostedDocumentTest, ADocumentTypeThatIsNoArrayIsAnErrorAndOpensNoChain)
{
    TfPostedProbe *p = openPosted();
    ASSERT_NE(p, nullptr);
    for (const Variant &info : {Variant::Null(), Variant(3), VarArrayOf({Variant(0)})}) {
        p->info = info;
        ui.ExpectMessage(mrOk, "Не е дефиниран типа документ");
        p->acNavigateDoc->Execute();
        EXPECT_EQ(FindOpenScreen<TfNavigateProbe>(), nullptr);
    }
    // The error comes before any request, so the server has not been asked for counts in any of
    // the three rounds.
    EXPECT_TRUE(countRequests().isEmpty());
}

// The right is read at each call: the same screen refuses while EditPropsRight is false and opens
// the editor as soon as it is true again.
TEST_F(PostedDocumentTest, TheAttributeEditingNeedsItsRightAndOpensTheEditorOfTheSameScreen)
{
    TfPostedProbe *p = openPosted();
    ASSERT_NE(p, nullptr);
    p->pblFormRights.EditPropsRight = false;
    // The refusal arrives as an exception because the handler is called directly. Reaching
    // ADD_FAILURE means that nothing was thrown.
    try {
        p->acEditPostDocExecute(nullptr);
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains("редакция на реквизити за форма с код : 10111.")) << e.what();
        EXPECT_TRUE(text.contains("\r\n"));
    }
    EXPECT_EQ(FindOpenScreen<TfEdPostDocumentEdit>(), nullptr);
    p->pblFormRights.EditPropsRight = true;
    p->acEditPostDocExecute(nullptr);
    TfEdPostDocumentEdit *e = FindOpenScreen<TfEdPostDocumentEdit>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pblForm_Id, 10111);
    EXPECT_TRUE(e->pblShowOption.Contains(so_EditPostDocument));
    // The posted screen's own document only, its lines in the first detail.
    ASSERT_EQ(e->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(e->cdsMaster->FieldByName("Id")->AsString(), "SD-1-0001");
    EXPECT_GT(e->cdsDetail->RecordCount(), 0);
    EXPECT_NE(e->FindComponent(QStringLiteral("dbeDocumentNo")), nullptr);
    EXPECT_EQ(e->pDetailSvrPanel->Caption(), "Детайли 2");
}

// Captions longer than the label column (the posted sale invoice's header) are read whole: the editors stand right
// of their labels' text and the second column right of the first column's editors.
TEST_F(PostedDocumentTest, LongHeaderCaptionsMoveTheEditorsAndTheSecondColumnRight)
{
    // Constructed but not opened: CreateMasterComponents needs only the field list of the given
    // form to lay out the labels and editors, so no record has to exist.
    auto *e = new TfEdPostDocumentEdit(Application());
    e->Construct();
    e->CreateMasterComponents(10121);
    // firstRight grows to the right edge of the widest editor in the first column, and secondLeft
    // shrinks from INT_MAX to the leftmost label of the second. The columns do not overlap when
    // secondLeft ends up larger.
    int labels = 0, longer = 0, firstRight = 0, secondLeft = INT_MAX;
    QSet<int> offsets;   // the editors of both columns line up at one distance from their labels
    for (int i = 0; i < e->ComponentCount(); ++i) {
        auto *label = dynamic_cast<TLabel *>(e->Components(i));
        // Only labels that stand on the main data box and lead to an editor count. The
        // FocusControl link is also how the loop finds the editor that belongs to a caption.
        if (!label || label->Parent() != e->sbMainData.get() || !label->FocusControl()) continue;
        ++labels;
        const int need = UIService()->TextWidth(label->Caption(), *label->Font());
        if (need > 96) ++longer;
        TWinControl *editor = label->FocusControl();
        EXPECT_GT(editor->Left(), label->Left() + need) << label->Caption().toStdString();
        // A set keeps equal distances once, so a final size of 1 means that every editor in both
        // columns stands equally far from its label, including those with short captions.
        offsets.insert(editor->Left() - label->Left());
        // Labels of the first column start at 8; any other position is taken as the second column.
        if (label->Left() == 8)
            firstRight = qMax(firstRight, editor->Left() + editor->Width());
        else
            secondLeft = qMin(secondLeft, label->Left());
    }
    ASSERT_GT(labels, 10);
    EXPECT_GT(longer, 0);   // the case needs captions that do not fit the narrow column
    EXPECT_GT(secondLeft, firstRight);
    EXPECT_EQ(offsets.size(), 1);
    FreeComponentNow(e);
}

TEST_F(PostedDocumentTest, TheHeaderEditorsStandTwoToARowWithTheirKindsAndNames)
{
    auto *e = new TfEdPostDocumentEdit(Application());
    e->Construct();
    // The contragent entries' list (2214): its visible fields in their order, two to a row.
    e->CreateMasterComponents(2214);
    // The expected layout: labels alternate between 8 and 290 from the left, and each pair of
    // fields goes 23 lower, at 10, 33, 56 and 79. The seventh field has no partner and stands
    // alone in the first column.
    struct TCase {
        const char *field, *editor, *kind;
        int left, top;
    } cases[] = {
        {"ContragentName", "dbeContragentName", "TDBEdit", 8, 10},
        {"DocumentNo", "dbeDocumentNo", "TDBEdit", 290, 10},
        {"EntryType", "dbcbEntryType", "TDBComboBox", 8, 33},
        {"PostingDate", "dbePostingDate", "TDBEdit", 290, 33},
        {"DueDate", "dbeDueDate", "TDBEdit", 8, 56},
        {"Amount", "dbeAmount", "TDBEdit", 290, 56},
        {"Opened", "dbcbOpened", "TDBCheckBox", 8, 79},
    };
    int built = 0;
    for (const TCase &c : cases) {
        // The components are found by the names they are given: lb and the field for the label,
        // dbe for an edit, dbcb for both a combo box and a check box. Code that looks editors up
        // by name depends on these prefixes.
        auto *label = dynamic_cast<TLabel *>(e->FindComponent(QStringLiteral("lb") + QString::fromLatin1(c.field)));
        auto *editor = dynamic_cast<TControl *>(e->FindComponent(QString::fromLatin1(c.editor)));
        ASSERT_NE(label, nullptr) << c.field;
        ASSERT_NE(editor, nullptr) << c.editor;
        ++built;
        EXPECT_EQ(editor->ClassName(), c.kind) << c.field;
        EXPECT_EQ(label->Left(), c.left) << c.field;
        EXPECT_EQ(label->Top(), c.top) << c.field;
        EXPECT_EQ(label->Height(), 18) << c.field;
        EXPECT_EQ(label->FocusControl(), editor) << c.field;
        EXPECT_EQ(label->Parent(), e->sbMainData.get());
        EXPECT_EQ(editor->Parent(), e->sbMainData.get());
        EXPECT_EQ(editor->Left(), c.left + 102) << c.field;
        const bool check = QLatin1String(c.kind) == QLatin1String("TDBCheckBox");
        // An editor stands a little above its label: 2 for a check box, 5 for the rest. EntryType,
        // with its label at 33, has its combo box at 28; Opened, at 79, has its check box at 77.
        EXPECT_EQ(editor->Top(), c.top - (check ? 2 : 5)) << c.field;
        EXPECT_EQ(editor->Width(), check ? 18 : 170) << c.field;
        EXPECT_EQ(editor->Height(), 18) << c.field;
    }
    EXPECT_EQ(built, 7);
    // The hidden fields get nothing.
    EXPECT_EQ(e->FindComponent(QStringLiteral("lbId")), nullptr);
    auto *check = dynamic_cast<TDBCheckBox *>(e->FindComponent(QStringLiteral("dbcbOpened")));
    ASSERT_NE(check, nullptr);
    // The field holds 1 or 0 as text, so the check box needs these two values to show it and to
    // write it back. Its caption is empty because the separate label already names the field.
    EXPECT_EQ(check->ValueChecked(), "1");
    EXPECT_EQ(check->ValueUnchecked(), "0");
    EXPECT_TRUE(check->Caption().isEmpty());
    EXPECT_EQ(check->DataSource(), e->dsMaster.get());
    EXPECT_EQ(check->DataField(), "Opened");
    // A screen without a field list builds nothing.
    auto *empty = new TfEdPostDocumentEdit(Application());
    empty->Construct();
    empty->CreateMasterComponents(999999);
    EXPECT_EQ(empty->sbMainData->ControlCount(), 0);
    FreeComponentNow(empty);
    FreeComponentNow(e);
}

// Follows one save through both of its parts: the arguments that the procedure received, the city
// it wrote, and the comment stored by the ordinary save. Both stored values read through peek show
// that the transaction was committed.
TEST_F(PostedDocumentTest, AChangedContragentGoesThroughTheProcedureInATransactionBeforeTheSave)
{
    TfEdPostDocumentEdit *e = openEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->ContragentChanged());
    e->cdsMaster->Edit();
    e->cdsMaster->FieldByName("Contragent_Id")->SetAsString(QStringLiteral("3"));
    EXPECT_TRUE(e->ContragentChanged());
    e->cdsMaster->FieldByName("Comment")->SetAsString(QStringLiteral("Променен коментар"));
    e->acSave->Execute();
    const QList<QList<Variant>> asked = changeRequests();
    ASSERT_EQ(asked.size(), 1);
    // Company, document, new contragent, the header's DocumentType (2, a sale document), two zeros.
    QStringList args;
    for (const Variant &v : asked[0]) args << VarToStr(v);
    EXPECT_EQ(args, (QStringList{"1", "SD-1-0001", "3", "2", "0", "0"}));
    EXPECT_EQ(stored("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"), "Сменен");
    EXPECT_EQ(stored("SELECT Comment FROM D_SaleHeader WHERE Id = 'SD-1-0001'"), "Променен коментар");
}

TEST_F(PostedDocumentTest, ARefusedContragentChangeRollsBackAndSavesNothing)
{
    // Set before the editor is opened, so the first call of the procedure already answers with a
    // refusal.
    side->changeAnswer = 1;
    const QString city = stored("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'");
    TfEdPostDocumentEdit *e = openEditor();
    ASSERT_NE(e, nullptr);
    e->cdsMaster->Edit();
    e->cdsMaster->FieldByName("Contragent_Id")->SetAsString(QStringLiteral("3"));
    e->cdsMaster->FieldByName("Comment")->SetAsString(QStringLiteral("Непозволена смяна"));
    ui.ExpectMessage(mrOk, "не може да бъде сменен");
    e->acSave->Execute();
    // Exactly one call shows that the refusal came from the procedure's answer and that the editor
    // did not try again.
    EXPECT_EQ(changeRequests().size(), 1);
    // The routine had already changed the city when it answered 1. The old value here therefore
    // proves a rollback, and not merely a save that never began.
    EXPECT_EQ(stored("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"), city);
    EXPECT_EQ(stored("SELECT Contragent_Id FROM D_SaleHeader WHERE Id = 'SD-1-0001'"), "1");
    EXPECT_NE(stored("SELECT Comment FROM D_SaleHeader WHERE Id = 'SD-1-0001'"), "Непозволена смяна");
    // The typed values stay on the screen.
    EXPECT_EQ(e->cdsMaster->FieldByName("Contragent_Id")->AsString(), "3");
    EXPECT_EQ(e->cdsMaster->FieldByName("Comment")->AsString(), "Непозволена смяна");
}

// Sets the contragent to 3 and back to 1 within one edit. ContragentChanged still says true, yet
// the procedure is not called and the comment is saved, so the flag alone does not decide about
// the call.
TEST_F(PostedDocumentTest, AContragentChangedBackToItsOldValueSkipsTheProcedure)
{
    TfEdPostDocumentEdit *e = openEditor();
    ASSERT_NE(e, nullptr);
    e->cdsMaster->Edit();
    e->cdsMaster->FieldByName("Contragent_Id")->SetAsString(QStringLiteral("3"));
    e->cdsMaster->FieldByName("Contragent_Id")->SetAsString(QStringLiteral("1"));
    e->cdsMaster->FieldByName("Comment")->SetAsString(QStringLiteral("Само коментар"));
    EXPECT_TRUE(e->ContragentChanged());
    e->acSave->Execute();
    EXPECT_TRUE(changeRequests().isEmpty());
    EXPECT_EQ(stored("SELECT Comment FROM D_SaleHeader WHERE Id = 'SD-1-0001'"), "Само коментар");
}

// A type of 3 gives 3, and the other types tried give 2, even 20. The code 20 is the answer only
// when the header has no DocumentType field at all.
TEST_F(PostedDocumentTest, TheContragentKindCodeFollowsTheDocumentType)
{
    struct TCase {
        const char *type;   // nullptr: no DocumentType field
        int code;
    } cases[] = {{"3", 3}, {"1", 2}, {"0", 2}, {"20", 2}, {nullptr, 20}};
    for (const TCase &c : cases) {
        TClientDataSet ds(nullptr);
        ds.AddFieldDef(QStringLiteral("Id"), TFieldType::ftWideString, 40);
        // The field is left out of the definition for the last case. An empty DocumentType would
        // be a different case from a missing one.
        if (c.type) ds.AddFieldDef(QStringLiteral("DocumentType"), TFieldType::ftInteger);
        ds.CreateDataSet();
        ds.Append();
        if (c.type) ds.FieldByName("DocumentType")->SetAsString(QString::fromLatin1(c.type));
        ds.Post();
        EXPECT_EQ(TfEdPostDocumentEdit::ContragentKindCode(&ds), c.code) << (c.type ? c.type : "none");
    }
}

TEST_F(PostedDocumentTest, TheAnnulmentDialogConfirmsWithEnterAndGivesItsDateAndReason)
{
    TfEdAnnulDocument dialog(Application());
    EXPECT_EQ(dialog.Caption(), "Анулиране на документ");
    EXPECT_EQ(dialog.tsMainData->Caption(), "Анулиране");
    EXPECT_EQ(dialog.btnOK->Caption(), "&Ok");
    EXPECT_EQ(dialog.btnCancel->Caption(), "&Cancel");
    dialog.eAnnulDate->SetDate(EncodeDate(2024, 6, 5));
    dialog.eAnnulReason->SetText(QStringLiteral("Грешен контрагент"));
    // Queued before ShowModal, which does not return until the dialog is closed: the callback runs
    // while the dialog is open and presses Enter there. It also checks that the reason has the
    // focus, as that is where the user's Enter would land.
    ui.ExpectModal([](TCustomForm *f) {
        auto *d = static_cast<TfEdAnnulDocument *>(f);
        EXPECT_EQ(d->ActiveControl(), d->eAnnulReason);
        Word key = VK_RETURN;
        d->FormKeyDown(d, key, TShiftState());
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialog.eAnnulReason->Text(), "Грешен контрагент");
    EXPECT_EQ(dialog.eAnnulDate->Date(), EncodeDate(2024, 6, 5));
    // The same dialog is shown a second time, now closed by a cancel, so ShowModal must return the
    // new result and not the mrOk of the first showing.
    ui.ExpectModal([](TCustomForm *f) { f->SetModalResult(mrCancel); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

// OK without a reason says a reason is needed and the dialog stays open; with one it closes.
TEST_F(PostedDocumentTest, TheAnnulmentDialogStaysOpenWithoutAReason)
{
    TfEdAnnulDocument dialog(Application());
    // A reason of blanks only counts as no reason.
    dialog.eAnnulReason->SetText(QStringLiteral("   "));
    ui.ExpectMessage(mrOk, QStringLiteral("основание за анулирането"));
    // CloseQuery goes by the modal result, which is set by hand here because the dialog is never
    // shown. With mrOk it wants a reason; with mrCancel it does not.
    dialog.SetModalResult(mrOk);
    EXPECT_FALSE(dialog.CloseQuery());
    // No expectation left over means that the message was really shown, and not just that closing
    // was refused.
    EXPECT_EQ(ui.PendingExpectations(), 0);
    dialog.eAnnulReason->SetText(QStringLiteral("Грешен контрагент"));
    EXPECT_TRUE(dialog.CloseQuery());
    dialog.eAnnulReason->SetText(QString());
    dialog.SetModalResult(mrCancel);
    EXPECT_TRUE(dialog.CloseQuery());   // a cancel asks for nothing
}

TEST_F(PostedDocumentTest, TheChainsFiltersFollowTheSideKindAndLink)
{
    // FloatFilter is given the side and kind by its caller, so the opening only supplies the two
    // ids that filters can use: PD-A as the document itself and INV-7 as the document it applies
    // to.
    TfNavigateProbe *c = openChain(chainDefaults("PD-A", 0, 1, Variant(QStringLiteral("INV-7"))));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->AppliesToDocId().ToString(), "INV-7");
    // A table of nodes: link kind, side, document kind, then the dataset index and the filter row expected; an
    // empty field means no list.
    struct TCase {
        int link, side, kind, ds;
        const char *field, *value;
    } cases[] = {
        {TfBrNavigateDoc::ltInvoice, 0, 0, 6, "D_SaleInvoiceHeader.Id", "PD-A"},
        {TfBrNavigateDoc::ltInvoice, 0, 1, 6, "D_SaleInvoiceHeader.Id", "INV-7"},
        {TfBrNavigateDoc::ltInvoice, 0, 3, 6, "D_SaleInvoiceHeader.Id", "INV-7"},
        {TfBrNavigateDoc::ltInvoice, 1, 2, 3, "D_PurchInvoiceHeader.Id", "INV-7"},
        {TfBrNavigateDoc::ltInvoice, 2, 0, 6, "D_SaleInvoiceHeader.AppliesToDocId", "PD-A"},
        {TfBrNavigateDoc::ltInvoice, 2, 1, 0, "", ""},
        {TfBrNavigateDoc::ltCrMemo, 0, 0, 8, "D_SaleCrMemoHeader.AppliesToDocID", "PD-A"},
        {TfBrNavigateDoc::ltCrMemo, 0, 1, 8, "D_SaleCrMemoHeader.ID", "PD-A"},
        {TfBrNavigateDoc::ltCrMemo, 1, 0, 5, "D_PurchCrMemoHeader.AppliesToDoc_id", "PD-A"},
        {TfBrNavigateDoc::ltCrMemo, 0, 2, 0, "", ""},
        {TfBrNavigateDoc::ltDtMemo, 0, 0, 0, "", ""},
        {TfBrNavigateDoc::ltDtMemo, 1, 1, 0, "", ""},
        {TfBrNavigateDoc::ltStoreDoc, 0, 1, 7, "D_ShipmentHeader.AppliesToDoc_Id", "PD-A"},
        {TfBrNavigateDoc::ltStoreDoc, 0, 2, 7, "D_ShipmentHeader.Id", "PD-A"},
        {TfBrNavigateDoc::ltStoreDoc, 1, 0, 4, "D_PurchReceiptHeader.AppliedToDoc_Id", "PD-A"},
        {TfBrNavigateDoc::ltStoreDoc, 1, 2, 4, "D_PurchReceiptHeader.ID", "PD-A"},
        {TfBrNavigateDoc::ltStoreDoc, 0, 3, 0, "", ""},
        {TfBrNavigateDoc::ltRowsEntry, 0, 3, 9, "dv_ItemEntryAndShipmentHeader.AppliesToDoc_Id", "PD-A"},
        {TfBrNavigateDoc::ltRowsEntry, 2, 2, 9, "dv_ItemEntryAndShipmentHeader.Document_Id", "PD-A"},
        {TfBrNavigateDoc::ltRowsEntry, 1, 1, 2, "dv_ItemEntryAndReceiptHeader.AppliedToDoc_Id", "PD-A"},
        {TfBrNavigateDoc::ltRowsEntry, 1, 2, 2, "dv_ItemEntryAndReceiptHeader.Document_Id", "PD-A"},
        {TfBrNavigateDoc::ltValueEntry, 2, 3, 10, "dv_ItemValueEntry.Document_Id", "PD-A"},
        {TfBrNavigateDoc::ltGLEntry, 1, 0, 11, "dv_Entry.Document_Id", "PD-A"},
        {TfBrNavigateDoc::ltVATEntry, 0, 2, 12, "dv_VATEntry.Document_Id", "PD-A"},
        {TfBrNavigateDoc::ltContragentEntry, 1, 3, 13, "dv_ContragentEntry.Document_Id", "PD-A"},
        {TfBrNavigateDoc::ltContragentDetailEntry, 0, 0, 14, "dv_ContragentEntryDetail.Document_Id", "PD-A"},
        {TfBrNavigateDoc::ltBankAccountEntry, 2, 1, 15, "G_LBankAccountEntry.Document_Id", "PD-A"},
        {TfBrNavigateDoc::ltPayments, 0, 2, 16, "G_LJnlLine_Archive.AppliesToDoc_Id", "PD-A"},
        {TfBrNavigateDoc::ltPayments, 1, 3, 16, "G_LJnlLine_Archive.Id", "PD-A"},
        {TfBrNavigateDoc::ltServiceOrder, 0, 0, 17, "D_PostServiceOrderHeader.Id", "INV-7"},
        {TfBrNavigateDoc::ltServiceOrder, 2, 0, 17, "D_PostServiceOrderHeader.Id", "PD-A"},
        {TfBrNavigateDoc::ltServiceOrder, 0, 1, 0, "", ""},
        {TfBrNavigateDoc::ltServiceOrder, 1, 0, 0, "", ""},
    };
    // The value column tells which id a node uses. The invoice of a sale credit memo (side 0, kind
    // 1) is the document it applies to, hence INV-7; the invoices of a service order (side 2, kind
    // 0) are those that apply to PD-A.
    for (const TCase &t : cases) {
        const TfBrNavigateDoc::TFilterNode node = c->FloatFilter(t.link, t.side, t.kind);
        const QString where = QStringLiteral("link %1 side %2 kind %3").arg(t.link).arg(t.side).arg(t.kind);
        // A node without a list has a Null filter. Its dataset index is not checked, since there
        // is nothing to open.
        if (!*t.field) {
            EXPECT_TRUE(node.Filter.IsNull()) << where.toStdString();
            continue;
        }
        EXPECT_EQ(node.DsIndex, t.ds) << where.toStdString();
        EXPECT_EQ(filterRow(node.Filter),
                  (QStringList{QString::fromLatin1(t.field), "=", QString::fromLatin1(t.value), ""}))
            << where.toStdString();
    }
    // Of the 13 x 3 x 4 nodes, those of the table have a list: invoices 9, credit memos 4, warehouse documents 6,
    // item entries 12, six kinds of entries 12 each, payments 12, service orders 2.
    int withList = 0;
    for (int l = 0; l < TfBrNavigateDoc::LinkTypeCount; ++l)
        for (int s = 0; s < TfBrNavigateDoc::SideCount; ++s)
            for (int k = 0; k < TfBrNavigateDoc::DocTypeCount; ++k)
                if (!c->FloatFilter(l, s, k).Filter.IsNull()) ++withList;
    // The sum is 117 of 156 nodes. The table above does not name every node, so this total catches
    // one outside it that gains or loses its list.
    EXPECT_EQ(withList, 9 + 4 + 6 + 12 + 6 * 12 + 12 + 2);
}

TEST_F(PostedDocumentTest, AClickOnAKindSwitchesTheGridAndTheDebitMemosNever)
{
    // Opened from a credit memo (side 0, kind 1) that applies to an invoice.
    TfNavigateProbe *c = openChain(chainDefaults("PD-A", 0, 1, Variant(QStringLiteral("INV-7"))));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(counts(c), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    click(c, TfBrNavigateDoc::ltInvoice);
    // Asserted, not just expected, because the next lines read the new element by its index.
    ASSERT_EQ(c->switches.size(), 1);
    EXPECT_EQ(c->switches[0].FormId, 2050);
    EXPECT_EQ(c->switches[0].DsIndex, 6);
    EXPECT_EQ(filterRow(c->switches[0].Filter), (QStringList{"D_SaleInvoiceHeader.Id", "=", "INV-7", ""}));
    click(c, TfBrNavigateDoc::ltCrMemo);
    ASSERT_EQ(c->switches.size(), 2);
    EXPECT_EQ(c->switches[1].DsIndex, 8);
    EXPECT_EQ(filterRow(c->switches[1].Filter), (QStringList{"D_SaleCrMemoHeader.ID", "=", "PD-A", ""}));
    // The show step ran again after each switch and kept the document.
    EXPECT_EQ(c->cbDocumentId->Text(), "№ PD-A");
    EXPECT_EQ(c->UsedCDSIndex(), 8);
    // Debit memos have no filter for any side or kind, so the click asks for no switch and dataset
    // 8 of the credit memos stays in use.
    click(c, TfBrNavigateDoc::ltDtMemo);
    EXPECT_EQ(c->switches.size(), 2);
    EXPECT_EQ(c->UsedCDSIndex(), 8);
    // A journal entry's payments by its own Id.
    c->cbTypeDoc->SetItemIndex(TfBrNavigateDoc::dtJournalEntry);
    click(c, TfBrNavigateDoc::ltPayments);
    ASSERT_EQ(c->switches.size(), 3);
    EXPECT_EQ(filterRow(c->switches[2].Filter), (QStringList{"G_LJnlLine_Archive.Id", "=", "PD-A", ""}));
    // The kind is read from the combo box at the moment of the click. The same link now filters
    // payments by AppliesToDoc_Id, where a journal entry was filtered by its own Id.
    c->cbTypeDoc->SetItemIndex(TfBrNavigateDoc::dtInvoice);
    click(c, TfBrNavigateDoc::ltPayments);
    ASSERT_EQ(c->switches.size(), 4);
    EXPECT_EQ(filterRow(c->switches[3].Filter), (QStringList{"G_LJnlLine_Archive.AppliesToDoc_Id", "=", "PD-A", ""}));
}

// The list of kinds depends on the side: four for sales and for purchases, with a different
// warehouse document, and one for service orders. Opening with side 1 and kind 3 must keep index
// 3; the reset belongs to a change of side only.
TEST_F(PostedDocumentTest, SwitchingTheSideResetsTheKindToThatSidesFirst)
{
    TfNavigateProbe *c = openChain(chainDefaults("PD-A", 1, 3));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(items(c->cbTypeDoc),
              (QStringList{"Фактура", "Кредитно известие", "Складова разписка", "Запис в журнал"}));
    EXPECT_EQ(c->cbTypeDoc->ItemIndex(), 3);
    struct TCase {
        int side;
        QStringList kinds;
    } cases[] = {
        {0, {"Фактура", "Кредитно известие", "Експ. бележка", "Запис в журнал"}},
        {2, {"Сервизна поръчка"}},
        {1, {"Фактура", "Кредитно известие", "Складова разписка", "Запис в журнал"}},
    };
    for (const TCase &t : cases) {
        // Moves the selection to the last kind, index 3 where there are four, so that a return to
        // 0 after the change of side can be seen.
        c->cbTypeDoc->SetItemIndex(c->cbTypeDoc->Items()->Count() - 1);
        // SelectItem stands for the user's choice and runs the refilling of the kinds.
        c->cbSaleOrPurch->SelectItem(t.side);
        EXPECT_EQ(items(c->cbTypeDoc), t.kinds) << t.side;
        EXPECT_EQ(c->cbTypeDoc->ItemIndex(), 0) << t.side;
    }
}

TEST_F(PostedDocumentTest, ChoosingAnotherDocumentRefreshesTheCountsAndTheLists)
{
    TfNavigateProbe *c = openChain(chainDefaults("PD-A", 0, 0, Variant(QStringLiteral("SO-1"))));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(counts(c), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // Opens a list for the first document, so that the later check for a closed dataset has
    // something to show.
    click(c, TfBrNavigateDoc::ltGLEntry);
    ASSERT_EQ(c->switches.size(), 1);
    // The list of sale invoices hands back the control's text, then id, number, date, applied-to id and kind.
    auto entry = [&c](const Variant &value, bool control = false) {
        TFieldSet f;
        f.FieldValue = value;
        // Only the first entry is tied to the combo box: its value is the text to display, while
        // the others fill the chain's own fields by their position.
        if (control) f.cdsControl = c->cbDocumentId;
        return f;
    };
    TSelectionList chosen;
    chosen.append(TRecordLine{entry(Variant(QStringLiteral("№ PD-B")), true), entry(Variant(QStringLiteral("PD-B"))),
                              entry(Variant(QStringLiteral("№ PD-B"))), entry(Variant(EncodeDate(2024, 7, 1))),
                              entry(Variant(QStringLiteral("SO-2"))), entry(Variant(9))});
    EXPECT_TRUE(c->ProcessSelectedRecords(chosen, TShowOption(), false));
    EXPECT_EQ(c->DocId(), "PD-B");
    EXPECT_EQ(c->DocNo(), "№ PD-B");
    EXPECT_EQ(c->DocDate(), EncodeDate(2024, 7, 1));
    EXPECT_EQ(c->AppliesToDocId().ToString(), "SO-2");
    EXPECT_EQ(c->AppliesToDocType().ToInt(), 9);
    EXPECT_EQ(c->cbDocumentId->Text(), "№ PD-B");
    EXPECT_EQ(counts(c), (QList<int>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // The list still belonged to PD-A, so it is closed until the next click filters it for PD-B.
    EXPECT_FALSE(c->cdsMaster->Active());
    const QList<QList<Variant>> asked = countRequests();
    // One request from the opening and one from the choice; the click in between asked for no
    // counts.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(VarToStr(asked[1][4]), "PD-B");
    click(c, TfBrNavigateDoc::ltServiceOrder);
    ASSERT_EQ(c->switches.size(), 2);
    // For a sale invoice the service order is the applied-to document. SO-2 instead of SO-1 shows
    // that the choice replaced this id too, not only the document's own.
    EXPECT_EQ(filterRow(c->switches[1].Filter), (QStringList{"D_PostServiceOrderHeader.Id", "=", "SO-2", ""}));
    // A document whose counts the server refuses leaves the counts as they were.
    chosen.first()[1].FieldValue = Variant(QStringLiteral("PD-X"));
    EXPECT_TRUE(c->ProcessSelectedRecords(chosen, TShowOption(), false));
    EXPECT_EQ(counts(c), (QList<int>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // The selector of each side and kind, and the fields it is asked for.
    EXPECT_EQ(TfBrNavigateDoc::SelectorFormId(0, 0), 10120);
    EXPECT_EQ(TfBrNavigateDoc::SelectorFormId(0, 3), 960);
    EXPECT_EQ(TfBrNavigateDoc::SelectorFormId(1, 2), 10050);
    EXPECT_EQ(TfBrNavigateDoc::SelectorFormId(2, 3), 10490);
    EXPECT_EQ(TfBrNavigateDoc::SelectorFormId(-1, 0), 0);
    // An invoice needs its applied-to id and type for later filters, so five fields are asked for;
    // a credit memo is asked for three.
    EXPECT_EQ(TfBrNavigateDoc::SelectorFields(0, 0), "Id,DocumentNo,DocumentDate,AppliesToDocId,AppliesToDoc_Type");
    EXPECT_EQ(TfBrNavigateDoc::SelectorFields(0, 1), "Id,DocumentNo,DocumentDate");
}

TEST_F(PostedDocumentTest, OpenedWithoutDefaultValuesTheChainShowsZerosAndListsNothing)
{
    TfNavigateProbe *c = openChain(TDefaultValues());
    ASSERT_NE(c, nullptr);
    // One zero for each link kind: the panel is built in full even though the server has not been
    // asked for anything.
    EXPECT_EQ(counts(c), QList<int>(TfBrNavigateDoc::LinkTypeCount, 0));
    EXPECT_EQ(c->ibFloat->Panels(0)->Caption(), "Вид записи");
    EXPECT_EQ(c->ibFloat->Panels(0)->Items(0)->Caption(), "Осч. фактури");
    EXPECT_EQ(c->ibFloat->Panels(0)->Items(12)->Caption(), "Осч. Сервизни поръчки");
    EXPECT_TRUE(countRequests().isEmpty());
    EXPECT_EQ(c->cbSaleOrPurch->ItemIndex(), -1);
    EXPECT_EQ(c->cdsMaster->RecordCount(), 0);
    // Without a side there is no node to look up, so clicking every link in turn must not ask for
    // a single switch.
    for (int link = 0; link < TfBrNavigateDoc::LinkTypeCount; ++link) click(c, link);
    EXPECT_TRUE(c->switches.isEmpty());
    // With a side and kind but no document chosen, a list shows no records.
    c->cbSaleOrPurch->SelectItem(0);
    click(c, TfBrNavigateDoc::ltGLEntry);
    // Choosing the side also set the kind to its first, and these two are enough for a filter: the
    // list is asked for even though its document value is empty.
    ASSERT_EQ(c->switches.size(), 1);
    EXPECT_EQ(filterRow(c->switches[0].Filter), (QStringList{"dv_Entry.Document_Id", "=", "", ""}));
    EXPECT_TRUE(!c->cdsMaster->Active() || c->cdsMaster->RecordCount() == 0);
    // Nothing has been edited in the chain, so it reports no changes to save.
    EXPECT_FALSE(c->CheckDataModification(true, false, false));
}

}
