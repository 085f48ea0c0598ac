// The item information window and the interest request dialog: headless (the free quantity, the link's look, the
// dialog's keys and the values the lookups hand back), against a scripted server (the INSERT as the server receives
// it, a failed name lookup, a failing statement) and against the real application server (the request recorded in
// R_RequestedItems with the session's stamps, once per window; cancelled, refused and incomplete requests; the
// customer of the owner screen's record; the customer lookup through the contragent list).
#include "base/formbases/uItemInfo.h"
#include "base/formbases/uRequestInterestComment.h"

#include "ScriptedDataModule.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/BaseBrowse.h"
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/ScreenDecl.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/UiFixture.h"

#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ItemInfoTestUnit {

namespace {
using TDialogScript = std::function<void(TfRequestInterestComment *)>;

// Answers the next comment dialog: the script looks and edits, then OK (or Cancel) closes it.
void expectDialog(TScriptedUIService &ui, TDialogScript script, bool ok = true)
{
    // Only registers the answer, so it must be called before the click that opens the dialog. The
    // script and the flag are captured by value because they run after this function has returned.
    ui.ExpectModal(
        [script, ok](TCustomForm *f) {
            // The assertion leaves only this lambda; without it a dialog of another class would be
            // used through a null pointer.
            auto *d = dynamic_cast<TfRequestInterestComment *>(f);
            ASSERT_NE(d, nullptr);
            // An empty script is allowed: the dialog is then closed with the values it opened
            // with.
            if (script) script(d);
            (ok ? d->btnOk : d->btnCancel)->Click();
        },
        QStringLiteral("TfRequestInterestComment"));
}

// The window of an item line: 2 in stock, 0.5 in sale orders, 5 asked for: 3.5 short.
TfItemInfo *newItemInfo(TComponent *owner, const QString &item = QStringLiteral("A-1001"),
                        const QString &description = QStringLiteral("Цимент CEM II 42,5 R, чувал 25 кг"))
{
    // Fills the boxes directly, as a caller of the window would, and leaves the customer in
    // pblContrId to the test.
    auto *info = New<TfItemInfo>(owner);
    info->dbeItem->SetText(item);
    info->dbeDescription->SetText(description);
    info->dbeBGroup->SetText(QStringLiteral("1"));
    TfItemInfo::SetFloatValue(info->dbeStore, 2);
    TfItemInfo::SetFloatValue(info->dbeBlocked, 0.5);
    // Set last, because the free quantity is worked out when the chosen quantity changes, from the
    // stock and the blocked quantity as they stand then: 2 - 0.5 - 5 = -3.5.
    TfItemInfo::SetFloatValue(info->dbeCurrent, 5);
    return info;
}

// Gives an empty text when no box was shown, so a comparison fails with a readable difference
// instead of reading from an empty list.
QString lastMessage(const TScriptedUIService &ui)
{
    const QList<TShownItem> boxes = ui.ShownOf(TShownKind::MessageBox);
    return boxes.isEmpty() ? QString() : boxes.last().Box.Text;
}

// ---------------------------------------------------------------------------------------------------------------
// Headless, without a server

class ItemInfoModelTest : public UiTest {
protected:
    // The components go before the base fixture is taken down, the last one made first.
    void TearDown() override
    {
        for (TComponent *c : made) FreeComponentNow(c);
        UiTest::TearDown();
    }
    // Registers a component for TearDown and hands it back with its own type, so creation and
    // registration fit in one expression. The test must not free it as well.
    template <class T> T *keep(T *c)
    {
        made.prepend(c);
        return c;
    }
    QList<TComponent *> made;
};
}

TEST_F(ItemInfoModelTest, TheFreeQuantityFollowsTheChosenQuantity)
{
    TfItemInfo *info = keep(newItemInfo(nullptr));
    // The free quantity is shown with two decimals and keeps its minus sign; a shortage is a
    // negative number here.
    EXPECT_EQ(info->dbeDivide->Text(), "-3.50");
    struct TCase {
        const char *store, *blocked, *current, *divide;
    } cases[] = {
        {"10.00", "3.00", "4", "3.00"},
        {"10", "0", "12.25", "-2.25"},
        {"5", "", "1", "4.00"},
        // An empty chosen quantity leaves the free quantity as it was.
        {"10", "3", "", "4.00"},
    };
    // The rows share one window, so each starts from the result of the row before. 10 - 3 - 4
    // gives 3.00, and an empty blocked quantity counts as zero: 5 - 0 - 1 = 4.00. In the last row
    // the new stock of 10 alone changes nothing, since the 4.00 stays.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.current);
        info->dbeStore->SetText(QString::fromLatin1(c.store));
        info->dbeBlocked->SetText(QString::fromLatin1(c.blocked));
        info->dbeCurrent->SetText(QString::fromLatin1(c.current));
        EXPECT_EQ(info->dbeDivide->Text(), QString::fromLatin1(c.divide));
    }
    // The window only informs.
    for (TEdit *e : {info->dbeItem.get(), info->dbeDivide.get(), info->dbeStore.get(), info->edtSale.get()})
        EXPECT_TRUE(e->ReadOnly()) << e->Name().toStdString();
    EXPECT_FALSE(info->cbxReuseble->Enabled());
    EXPECT_EQ(info->dbeBlocked->Hint(), "К-во в поръчки за продажба ");
}

TEST_F(ItemInfoModelTest, TheLinkLightsWhileTheMouseIsOverItOnlyWhileRequestsAreAllowed)
{
    TfItemInfo *info = keep(newItemInfo(nullptr));
    TLabel *link = info->lblRequestInterest;
    EXPECT_EQ(link->Caption(), "Заяви интерес");
    // Remembered before the mouse enters, so that the leave can be checked to restore exactly this
    // style and not merely to drop the underline.
    const TFontStyles plain = link->Font()->Style();
    EXPECT_EQ(plain, TFontStyles(fsBold));

    link->MouseEnter();
    EXPECT_EQ(link->Font()->Color(), TfItemInfo::LinkColor);
    EXPECT_EQ(link->Font()->Style(), TFontStyles(fsBold | fsUnderline));
    EXPECT_EQ(link->Cursor(), crHandPoint);
    link->MouseLeave();
    EXPECT_EQ(link->Font()->Color(), clWindowText);
    EXPECT_EQ(link->Font()->Style(), plain);
    EXPECT_EQ(link->Cursor(), crDefault);

    // Locked by the caller: the link stays plain and a click opens nothing (an unexpected dialog fails the test).
    info->pblLockRequestItem = true;
    // The lock is looked at when the mouse enters, not when the window is created, so setting it
    // on a finished window is enough.
    link->MouseEnter();
    EXPECT_EQ(link->Font()->Color(), clWindowText);
    EXPECT_EQ(link->Cursor(), crDefault);
    link->Click();
    EXPECT_TRUE(ui.ShownOf(TShownKind::Modal).isEmpty());
    // Calling the request directly, past the label's click, is refused by the same lock.
    EXPECT_FALSE(info->DoRequestInterest());
}

TEST_F(ItemInfoModelTest, TheLabelsOwnMouseHandlersGetWhatTheLinkDoesNotTake)
{
    // A window whose label had handlers of its own before the link took them over.
    struct TCounter {
        int enters = 0, leaves = 0;
        void Enter(TObject *) { ++enters; }
        void Leave(TObject *) { ++leaves; }
    } counter;
    TfItemInfo *info = keep(newItemInfo(nullptr));
    // The counters are put on the label first and FormCreate is run after that, so the link finds
    // them as the label's earlier handlers and replaces them.
    info->lblRequestInterest->OnMouseEnter = TNotifyEvent(&counter, &TCounter::Enter);
    info->lblRequestInterest->OnMouseLeave = TNotifyEvent(&counter, &TCounter::Leave);
    info->FormCreate(info);
    info->lblRequestInterest->MouseEnter();
    info->lblRequestInterest->MouseLeave();
    // While requests are allowed the link handles both events itself and passes neither on.
    EXPECT_EQ(counter.enters, 0);
    EXPECT_EQ(counter.leaves, 0);
    info->pblLockRequestItem = true;
    info->lblRequestInterest->MouseEnter();
    info->lblRequestInterest->MouseLeave();
    // Under the lock the enter reaches the earlier handler, while the leave is still not passed
    // on, so only one counter moves.
    EXPECT_EQ(counter.enters, 1);
    EXPECT_EQ(counter.leaves, 0);
}

TEST_F(ItemInfoModelTest, ShowingTheWindowNamesTheItemAndTheShortage)
{
    TfItemInfo *info = keep(newItemInfo(nullptr, QStringLiteral("A-2001"), QStringLiteral("Боя интериорна")));
    // The script is registered before ShowModal, which does not return until something closes the
    // window; here the Enter key at the end of the script does it.
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *w = static_cast<TfItemInfo *>(f);
            EXPECT_EQ(w->Caption(), "A-2001 - Боя интериорна");
            EXPECT_EQ(w->lbTopInfo->Caption(), "Недостатъчна наличност на артикули:");
            EXPECT_EQ(w->cbxReuseble->Caption(), "");
            EXPECT_EQ(w->lblReusable->Caption(), "Заменими артикули");
            EXPECT_EQ(w->PageControl1->ActivePage(), w->tsItemInfo.get());
            // FormKeyDown takes the key by reference, so it needs a variable and not the constant
            // itself.
            Word enter = VK_RETURN;
            w->FormKeyDown(w, enter, 0);
        },
        QStringLiteral("TfItemInfo"));
    EXPECT_NE(info->ShowModal(), mrNone);
}

TEST_F(ItemInfoModelTest, TheItemCodesBackspaceOverTheWholeCodeOrAnEmptyCodeClearsTheDescription)
{
    auto *d = keep(New<TfRequestInterestComment>(nullptr));
    // The description goes when Backspace would remove the whole selected code, or when a key
    // arrives while the code is empty, whichever key it is. Backspace without a selection, or
    // another key over the selected code, leaves it.
    struct TCase {
        const char *code;
        bool selectAll;
        QChar key;
        bool cleared;
    } cases[] = {
        {"A-1001", true, QChar(VK_BACK), true},
        {"A-1001", false, QChar(VK_BACK), false},
        {"A-1001", true, QChar(u'X'), false},
        {"", false, QChar(u'A'), true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.selectAll ? " selected" : "") + " key " +
                     std::to_string(c.key.unicode()));
        // Filled again for each case, because an earlier case may have cleared it.
        d->edtItem_Description->SetText(QStringLiteral("Цимент"));
        d->edtItem_Id->Clear();
        d->edtItem_Id->SetText(QString::fromLatin1(c.code));
        if (c.selectAll) d->edtItem_Id->SelectAll();
        // The handler may change the key through its reference, so it gets a copy and the table
        // stays constant.
        QChar key = c.key;
        d->edtItem_IdKeyPress(d->edtItem_Id, key);
        EXPECT_EQ(d->edtItem_Description->Text().isEmpty(), c.cleared);
    }
}

// Goes through both kinds of target a field set can have: a control, which receives text, and a
// dataset field, which receives a value in a record of its own.
TEST_F(ItemInfoModelTest, TheChosenRecordsGoIntoTheTargetControlsJoinedAndIntoBoundFields)
{
    auto *d = keep(New<TfRequestInterestComment>(nullptr));
    // Builds one chosen value with its target. Callers pass either a control or a field and leave
    // the other null.
    auto fieldSet = [](const char *name, const QString &value, TComponent *control, TField *field = nullptr) {
        TFieldSet fs;
        fs.FieldName = QString::fromLatin1(name);
        fs.FieldValue = Variant(value);
        fs.cdsControl = control;
        fs.cdsField = field;
        return fs;
    };
    // One record: its values alone; several: joined by "|".
    EXPECT_TRUE(
        d->ProcessSelectedRecords({{fieldSet("Id", QStringLiteral("3"), d->edtContragent_Id),
                                    fieldSet("Name", QStringLiteral("Агро Дунав ЕООД"), d->edtContragent_Name)}},
                                  TShowOption{so_SelectSingle}));
    EXPECT_EQ(d->edtContragent_Id->Text(), "3");
    EXPECT_EQ(d->edtContragent_Name->Text(), "Агро Дунав ЕООД");
    // Two records aim at the same control, so their values are collected into one text and the
    // second does not overwrite the first.
    EXPECT_TRUE(d->ProcessSelectedRecords({{fieldSet("Id", QStringLiteral("A-1"), d->edtItem_Id)},
                                           {fieldSet("Id", QStringLiteral("A-2"), d->edtItem_Id)}},
                                          TShowOption{}));
    EXPECT_EQ(d->edtItem_Id->Text(), "A-1|A-2");
    // Nothing chosen: nothing changes.
    EXPECT_TRUE(d->ProcessSelectedRecords({}, TShowOption{}));
    EXPECT_EQ(d->edtItem_Id->Text(), "A-1|A-2");

    // Field sets bound to a dataset's fields: a new record per chosen record, posted.
    auto *cds = keep(new TClientDataSet(nullptr));
    cds->AddFieldDef(QStringLiteral("Item_Id"), TFieldType::ftWideString, 20);
    cds->AddFieldDef(QStringLiteral("Qty"), TFieldType::ftFloat);
    cds->CreateDataSet();
    // Looked up after CreateDataSet; the field sets below keep these pointers, so the dataset has
    // to outlive the selection.
    TField *item = cds->FieldByName(QStringLiteral("Item_Id"));
    TField *qty = cds->FieldByName(QStringLiteral("Qty"));
    TSelectionList lines;
    for (const char *code : {"A-1001", "A-1002"}) {
        TFieldSet q = fieldSet("Qty", QString(), nullptr, qty);
        // The helper makes text values only, so the quantity is replaced by a real number here.
        q.FieldValue = Variant(2.5);
        lines.append(TRecordLine{fieldSet("Item_Id", QString::fromLatin1(code), nullptr, item), q});
    }
    EXPECT_TRUE(d->ProcessSelectedRecords(lines, TShowOption{}));
    EXPECT_EQ(cds->RecordCount(), 2);
    // Browse state shows that the last record was posted too and not left pending in the dataset.
    EXPECT_EQ(cds->State(), dsBrowse);
    cds->First();
    EXPECT_EQ(item->AsString(), "A-1001");
    EXPECT_DOUBLE_EQ(qty->AsFloat(), 2.5);
    // A value the field does not take reports False and keeps the others.
    TFieldSet bad = fieldSet("Qty", QStringLiteral("много"), nullptr, qty);
    // The text cannot become a floating-point number, so the call returns false. The record is
    // still added with its Item_Id, which the last record then shows.
    EXPECT_FALSE(d->ProcessSelectedRecords({{fieldSet("Item_Id", QStringLiteral("A-2001"), nullptr, item), bad}},
                                           TShowOption{}));
    cds->Last();
    EXPECT_EQ(item->AsString(), "A-2001");
}

TEST_F(ItemInfoModelTest, TheDialogClosesWithOkOnlyOnANumberAndEnterAndEscapeCloseIt)
{
    // The refused cases press OK twice: once on the typed text, which brings the message, and once
    // on 2.75. That is why their final result is still mrOk. A comma is refused as a decimal
    // separator, and Escape closes the dialog without looking at the number.
    struct TCase {
        const char *name;
        const char *quantity;
        std::function<void(TfRequestInterestComment *)> close;
        TModalResult result;
        bool refused;   // the first OK was refused with a message
    } cases[] = {
        {"OK on a number", "2.75", [](TfRequestInterestComment *d) { d->btnOk->Click(); }, mrOk, false},
        {"OK on a comma", "2,75", [](TfRequestInterestComment *d) { d->btnOk->Click(); }, mrOk, true},
        {"OK on letters", "две", [](TfRequestInterestComment *d) { d->btnOk->Click(); }, mrOk, true},
        {"Enter", "1", [](TfRequestInterestComment *d) { d->PressKey(VK_RETURN); }, mrOk, false},
        {"Escape", "две", [](TfRequestInterestComment *d) { d->PressKey(VK_ESCAPE); }, mrCancel, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto *d = keep(New<TfRequestInterestComment>(nullptr));
        d->edtQuantity->SetText(QString::fromUtf8(c.quantity));
        // Capturing the case by reference holds, because the script runs inside the ShowModal call
        // of the same loop pass.
        ui.ExpectModal(
            [this, &c](TCustomForm *f) {
                auto *dialog = static_cast<TfRequestInterestComment *>(f);
                // Has to be registered before the close action, since the message box opens during
                // that click.
                if (c.refused) ui.ExpectMessage(mrOk, QStringLiteral("Невалидно количество"));
                c.close(dialog);
                if (!c.refused) return;
                // Refused: still open with what was typed; a number then passes.
                EXPECT_FALSE(dialog->ModalLoopStep());
                EXPECT_EQ(dialog->edtQuantity->Text(), QString::fromUtf8(c.quantity));
                // After the refusal the cursor is back in the quantity, so the user can correct it
                // at once.
                EXPECT_EQ(dialog->ActiveControl(), dialog->edtQuantity.get());
                dialog->edtQuantity->SetText(QStringLiteral("2.75"));
                dialog->btnOk->Click();
            },
            QStringLiteral("TfRequestInterestComment"));
        EXPECT_EQ(d->ShowModal(), c.result);
        // What OK let through is a number; Escape lets anything stand.
        double v = 0;
        // QuantityValue tells by its result whether the text is a number. Only the Escape case
        // ends with letters in the box, so only there must it return false.
        EXPECT_EQ(d->QuantityValue(v), c.result == mrOk);
    }
}

TEST_F(ItemInfoModelTest, WithoutAConnectionTheDialogIsNotShownAndTheValuesAreCleared)
{
    // All five are passed by reference and start with values, so the test can tell clearing from
    // leaving them alone.
    QString comment = QStringLiteral("Цена"), item = QStringLiteral("A-1001"), description = QStringLiteral("Цимент"),
            contragent = QStringLiteral("1");
    double quantity = -3.5;
    // No dialog is announced to the scripted interface, so one that opened would fail the test.
    EXPECT_FALSE(CreateRequestInterestComment(comment, item, description, contragent, quantity, nullptr));
    EXPECT_TRUE(comment.isEmpty() && item.isEmpty() && description.isEmpty() && contragent.isEmpty());
    EXPECT_EQ(quantity, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Against a scripted server: what the server receives and how its failures end

namespace {
// Replaces the server's answers with lambdas that read the fixture's members when they are called.
// A test can therefore change nameResult or failStatement after SetUp, even between two clicks.
class ItemInfoScriptedTest : public ScriptedDataModuleTest {
protected:
    void SetUp() override
    {
        ScriptedDataModuleTest::SetUp();
        if (HasFatalFailure()) return;
        // Noon on 15 March 2024. The statement carries the date as '20240315', so its text can be
        // compared in full.
        SetFixedNow(EncodeDate(2024, 3, 15) + 0.5);
        publish("RequestValue", [this](const TScriptedServer::TCall &) {
            return requestValueAnswer(Variant(QStringLiteral("Тракия Трейд ООД")), nameResult);
        });
        publish("ExecuteSQLScript", [this](const TScriptedServer::TCall &call) {
            std::lock_guard lock(mu);
            // The statement is noted before the answer is chosen, so a failing one is counted as
            // well.
            statements << call.Params[0].toString();
            return failStatement ? TScriptedServer::Error(QStringLiteral("Deadlock victim"))
                                 : TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined)}, 0);
        });
    }
    void TearDown() override
    {
        // The window goes while the clock and the scripted connection are still there; the base
        // fixture is taken down last.
        if (info) FreeComponentNow(info);
        ClearFixedNow();
        ScriptedDataModuleTest::TearDown();
    }
    // Returns a copy made under the lock, so a test can look through it while the server's handler
    // may still append.
    QStringList sent()
    {
        std::lock_guard lock(mu);
        return statements;
    }
    std::mutex mu;
    QStringList statements;
    int nameResult = 1;
    bool failStatement = false;
    TfItemInfo *info = nullptr;
};
}

// Puts a quote into the user, the item and the customer at once and compares the end of the
// statement literally, so a value that broke out of its literal would change the text.
TEST_F(ItemInfoScriptedTest, EveryValueOfTheInsertStaysInsideItsLiteral)
{
    LocalData.UserId = QStringLiteral("O'BRIEN");
    info = newItemInfo(nullptr, QStringLiteral("A-1'; DELETE FROM N_Item; --"), QString());
    info->pblContrId = QStringLiteral("K'1");
    expectDialog(ui, [](TfRequestInterestComment *d) {
        // The window's free quantity is -3.50; the dialog asks for the shortage as a positive
        // number.
        EXPECT_EQ(d->edtQuantity->Text(), "3.5");
        EXPECT_FALSE(d->edtItem_Description->ReadOnly());   // no description: it may be typed
        // The third reason, Цена, which is the last value of the statement below.
        d->cbxComment->SelectItem(2);
    });
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    info->lblRequestInterest->Click();
    ASSERT_EQ(sent().size(), 1);
    const QString sql = sent().first();
    EXPECT_TRUE(sql.startsWith(QLatin1String("INSERT INTO R_RequestedItems (ID, Comp_Id, Item_Id, ItemDescription, "
                                             "Contragent_Id, Quantity, C_BusinessGroup_Id, C_User_Id,")))
        << sql.toStdString();
    // Each inner quote is doubled, so O'BRIEN becomes 'O''BRIEN'. The empty description becomes
    // NULL without quotes and the quantity is written as a bare number with two decimals.
    EXPECT_TRUE(sql.endsWith(QStringLiteral("(Replace(NEWID(), '-', ''), '1', 'A-1''; DELETE FROM N_Item; --', NULL, "
                                            "'K''1', 3.50, '1', 'O''BRIEN', '20240315', 'Цена')")))
        << sql.toStdString();
    EXPECT_TRUE(info->pblLockRequestItem) << logged.join(u'\n').toStdString();
}

// The customer's name is fetched while the dialog is being prepared. When that fails the user sees
// only the message, no dialog opens and no statement is sent.
TEST_F(ItemInfoScriptedTest, AFailedNameLookupEndsTheDialogBeforeItShows)
{
    nameResult = -1;
    info = newItemInfo(nullptr);
    info->pblContrId = QStringLiteral("1");
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка при извличане на името на контрагента"));
    info->lblRequestInterest->Click();
    EXPECT_TRUE(ui.ShownOf(TShownKind::Modal).isEmpty());
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(info->pblContrId.isEmpty());   // the dialog's cancel clears what it was given
    EXPECT_TRUE(logged.contains(QStringLiteral("Грешка при извличане на името на контрагента!")))
        << logged.join(u'\n').toStdString();
}

// A failure must not use up the window's one request: the lock is set only after the server has
// taken the statement.
TEST_F(ItemInfoScriptedTest, AStatementTheServerFailsLeavesTheLinkActive)
{
    failStatement = true;
    info = newItemInfo(nullptr);
    info->pblContrId = QStringLiteral("1");
    expectDialog(ui, {});
    ui.ExpectMessage(mrOk, QStringLiteral("Операцията приключи с грешки"));
    info->lblRequestInterest->Click();
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).last().Box.DlgType, mtError);
    EXPECT_FALSE(info->pblLockRequestItem);
    // The statement did reach the server and failed there; the second attempt makes it two.
    EXPECT_EQ(sent().size(), 1);
    // The user tries again: the server takes it now.
    failStatement = false;
    expectDialog(ui, {});
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    info->lblRequestInterest->Click();
    EXPECT_EQ(sent().size(), 2);
    EXPECT_TRUE(info->pblLockRequestItem);
}

// ---------------------------------------------------------------------------------------------------------------
// Against the real application server

namespace {
// A screen over the sale documents' list query: the owner whose record names the customer.
class TfItemInfoOwnerProbe : public TfBase {
public:
    using TfBase::TfBase;
    // Makes the inherited member readable for the test, which checks that the owner knows the open
    // window only while it is shown.
    TCustomForm *activeSelector() const { return ActiveSelectorForm; }
};

// Ties the layout text to the class through its type. An empty panel is enough, because the tests
// use only the dataset and the selector of the base class.
const TScreenDeclaration OwnerProbeDeclaration(typeid(TfItemInfoOwnerProbe), R"~(
object pnlClient: TPanel Align=alClient
)~");

// Runs the window against the real server together with two packages that hold the list screens.
// The screens work through the logged-in session, while the results are read through a second,
// administrator's session.
class ItemInfoServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("item-info"));
        if (HasFatalFailure()) return;
        // Taken before the packages are loaded: everything registered from this position on, the
        // probe included, belongs to this fixture and is dropped in TearDown.
        packageClasses = FormClassCount();
        // The packages are expected beside the test executable, so the working directory does not
        // matter.
        const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        for (const char *name : {"libLexicor.so", "libVendara.so"}) {
            const QString package = folder + QLatin1Char('/') + QString::fromLatin1(name);
            ASSERT_TRUE(QFileInfo::exists(package)) << "build the package " << name << " first";
            LoadPackage(package);
        }
        // Set only after both packages are in; TearDown touches the class registry and unloads
        // only then.
        loaded = true;
        RegisterFormClass<TfItemInfoOwnerProbe>();
    }
    void TearDown() override
    {
        // The order matters: the windows go before the screens that may own them, and all objects
        // go before the packages are unloaded, because a destructor or a registered class that
        // lived in an unloaded library could no longer be reached.
        for (TfItemInfo *w : windows) FreeComponentNow(w);
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
        if (loaded) {
            DropFormClassesFrom(packageClasses);   // the unloaded packages' classes leave the registry
            UnloadDynamicPackige();
        }
    }
    // Adds the window to the fixture's list, so a test neither frees it nor has to reset anything
    // after a failure. An owner may be given too; the windows are freed first.
    TfItemInfo *window(TComponent *owner = nullptr, const QString &item = QStringLiteral("A-1001"),
                       const QString &description = QStringLiteral("Цимент CEM II 42,5 R, чувал 25 кг"))
    {
        windows << newItemInfo(owner, item, description);
        return windows.last();
    }
    // Opens the second session at the first use and keeps it for the test. The user's own rights
    // and datasets therefore play no part in what is read back.
    TTestClient &admin()
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return *peek;
    }
    // Gives the first value of a query as text, so numbers and codes can be compared with plain
    // literals.
    QString stored(const QString &select) { return VarToStr(admin().Value(select)); }
    int requests() { return stored(QStringLiteral("SELECT COUNT(*) FROM R_RequestedItems")).toInt(); }
    QList<TfItemInfo *> windows;
    std::unique_ptr<TTestClient> peek;
    bool loaded = false;
    int packageClasses = 0;
};
}

TEST_F(ItemInfoServerTest, TheShortageIsRecordedOnceWithTheReasonAndTheSessionsStamps)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    TfItemInfo *info = window();
    // Set by hand, as the window has no owner whose record could name the customer.
    info->pblContrId = QStringLiteral("1");
    expectDialog(ui, [](TfRequestInterestComment *d) {
        EXPECT_EQ(d->Caption(), "Заявен интерес");
        EXPECT_EQ(d->tsBaseSheet->Caption(), "Заяви интерес");
        EXPECT_EQ(d->lHintCaption->Caption(), "Коментар за заявен интерес");
        // The positions in this list are what SelectItem refers to in all the tests here: 0, 1 and
        // 2.
        EXPECT_EQ(d->cbxComment->Items()->ToStringList(),
                  QStringList({QStringLiteral("Склад"), QStringLiteral("Минимално к-во"), QStringLiteral("Цена")}));
        EXPECT_EQ(d->edtContragent_Id->Text(), "1");
        EXPECT_EQ(d->edtContragent_Name->Text(), "Тракия Трейд ООД");
        EXPECT_EQ(d->edtItem_Id->Text(), "A-1001");
        EXPECT_EQ(d->edtItem_Description->Text(), "Цимент CEM II 42,5 R, чувал 25 кг");
        EXPECT_TRUE(d->edtItem_Description->ReadOnly());
        // The dialog drops the trailing zero and the sign of the window's -3.50.
        EXPECT_EQ(d->edtQuantity->Text(), "3.5");
        d->cbxComment->SelectItem(1);
    });
    ui.ExpectMessage(mrOk, QStringLiteral("Операцията завърши успешно!"));
    info->lblRequestInterest->Click();
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).last().Box.DlgType, mtInformation);
    EXPECT_TRUE(info->pblLockRequestItem);

    ASSERT_EQ(requests(), 1);
    // Begins with a space, because the checks below append it directly to a column name.
    const QString row = QStringLiteral(" FROM R_RequestedItems WHERE Item_Id = 'A-1001'");
    EXPECT_EQ(stored("SELECT Comp_Id" + row), "1");
    EXPECT_EQ(stored("SELECT Contragent_Id" + row), "1");
    EXPECT_EQ(stored("SELECT ItemDescription" + row), "Цимент CEM II 42,5 R, чувал 25 кг");
    EXPECT_DOUBLE_EQ(admin().Value("SELECT Quantity" + row).ToDouble(), 3.5);
    EXPECT_EQ(stored("SELECT C_BusinessGroup_Id" + row), "1");
    EXPECT_EQ(stored("SELECT C_User_Id" + row), "DEMO");
    // Style 112 gives the date as yyyymmdd, the same form as the client's text beside it.
    EXPECT_EQ(stored("SELECT CONVERT(varchar(8), C_DateTime, 112)" + row),
              FormatDateTime(QStringLiteral("yyyymmdd"), Date()));
    EXPECT_EQ(stored("SELECT InterestComment" + row), "Минимално к-во");
    // NEWID() yields 36 characters; without its four hyphens 32 remain.
    EXPECT_EQ(stored("SELECT ID" + row).size(), 32);

    // Once per window: the link neither lights nor opens the dialog again.
    info->lblRequestInterest->MouseEnter();
    EXPECT_EQ(info->lblRequestInterest->Font()->Color(), clWindowText);
    info->lblRequestInterest->Click();
    // Still the one dialog from the first click, and no second row in the table.
    EXPECT_EQ(ui.ShownOf(TShownKind::Modal).size(), 1);
    EXPECT_EQ(requests(), 1);
}

TEST_F(ItemInfoServerTest, AnEmptyDescriptionIsTypedOrStoredAsNull)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    // Covers the three ways of a description: missing and left so, missing and typed in, and given
    // by the window with a quote and a comment mark that must be stored unchanged.
    struct TCase {
        const char *item;
        const char *description;   // the window's
        const char *typed;         // into the dialog; nullptr: left as it is
        const char *stored;
    } cases[] = {
        {"A-1001", "", nullptr, "<NULL>"},
        {"A-1002", "", "Цимент бял, чувал 25 кг", "Цимент бял, чувал 25 кг"},
        {"A-1003", "Лепило 'Мапей'; --", nullptr, "Лепило 'Мапей'; --"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.item);
        TfItemInfo *info = window(nullptr, QString::fromLatin1(c.item), QString::fromUtf8(c.description));
        info->pblContrId = QStringLiteral("3");
        expectDialog(ui, [&c](TfRequestInterestComment *d) {
            // The dialog opens the description for typing exactly when the window has none.
            EXPECT_EQ(d->edtItem_Description->ReadOnly(), *c.description != 0);
            if (c.typed) d->edtItem_Description->SetText(QString::fromUtf8(c.typed));
        });
        ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
        info->lblRequestInterest->Click();
        // ISNULL replaces a missing value by a visible mark, so NULL can be told from an empty
        // text, which would otherwise read the same.
        EXPECT_EQ(stored(QStringLiteral("SELECT ISNULL(ItemDescription, '<NULL>') FROM R_RequestedItems WHERE "
                                        "Item_Id = '%1'")
                             .arg(QString::fromLatin1(c.item))),
                  QString::fromUtf8(c.stored));
    }
    EXPECT_EQ(requests(), 3);
}

TEST_F(ItemInfoServerTest, ACancelledDialogRecordsNothingAndSaysNothing)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    TfItemInfo *info = window();
    info->pblContrId = QStringLiteral("1");
    // The false makes the helper press Cancel. A reason is chosen first, to show that an edited
    // dialog is dropped as well.
    expectDialog(
        ui, [](TfRequestInterestComment *d) { d->cbxComment->SelectItem(0); }, false);
    info->lblRequestInterest->Click();
    EXPECT_TRUE(ui.ShownOf(TShownKind::MessageBox).isEmpty());
    EXPECT_EQ(requests(), 0);
    EXPECT_FALSE(info->pblLockRequestItem);
    // Cancelling clears the values handed to the dialog, the window's customer among them. A
    // further try on this window would have to set it again.
    EXPECT_TRUE(info->pblContrId.isEmpty());
}

TEST_F(ItemInfoServerTest, ARefusedInsertLeavesTheLinkActiveForAnotherTry)
{
    // The store's role may not write the requests (it edits neither the sale documents nor the sales prices).
    login("MARIA", "maria2024", "2");
    ASSERT_FALSE(HasFatalFailure());
    TfItemInfo *info = window();
    info->pblContrId = QStringLiteral("1");
    expectDialog(ui, {});
    // The refusal has its own text, different from the one for a statement that fails while
    // running.
    ui.ExpectMessage(mrOk, QStringLiteral("Операцията не е завършена!"));
    info->lblRequestInterest->Click();
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).last().Box.DlgType, mtError);
    EXPECT_EQ(requests(), 0);
    EXPECT_FALSE(info->pblLockRequestItem);
    // The link lights again, which shows that the refusal left the window unlocked.
    info->lblRequestInterest->MouseEnter();
    EXPECT_EQ(info->lblRequestInterest->Font()->Color(), TfItemInfo::LinkColor);
    // The second dialog is only opened and cancelled; that it opens at all is the point.
    expectDialog(ui, {}, false);
    info->lblRequestInterest->Click();
    EXPECT_EQ(ui.ShownOf(TShownKind::Modal).size(), 2);
}

TEST_F(ItemInfoServerTest, AMissingCustomerItemOrQuantityIsNamedAndNothingRecorded)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    const QString failed = QStringLiteral("Операцията не е завършена!");
    // The quantity and the two codes are checked together. With no quantity and a code missing,
    // one message names both; with a quantity, only the missing code is named; with both codes,
    // only the zero quantity. The quantity counts as it would be stored, so 0.004 is zero and goes
    // with the first group when the customer is missing.
    struct TCase {
        const char *customer, *item, *divide;
        QString message;
    } cases[] = {
        {"", "A-1001", "0", failed + "\r\nНе са въведени количество и контрагент или артикул!"},
        {"1", "", "0.00", failed + "\r\nНе са въведени количество и контрагент или артикул!"},
        {"", "A-1001", "-2.00", failed + " Не е въведен контрагент или код на артикул!"},
        {"1", "", "-2.00", failed + " Не е въведен контрагент или код на артикул!"},
        {"1", "A-1001", "0.00", failed + " Количеството трябва да е различно от нула!"},
        // Stored with two decimals, these are 0.00.
        {"1", "A-1001", "0.004", failed + " Количеството трябва да е различно от нула!"},
        {"1", "A-1001", "-0.0049", failed + " Количеството трябва да е различно от нула!"},
        {"1", "A-1001", "1e-12", failed + " Количеството трябва да е различно от нула!"},
        {"", "A-1001", "0.001", failed + "\r\nНе са въведени количество и контрагент или артикул!"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.customer) + "/" + c.item + "/" + c.divide);
        TfItemInfo *info = window(nullptr, QString::fromLatin1(c.item));
        info->pblContrId = QString::fromLatin1(c.customer);
        // Overwrites the -3.50 that the window worked out, so each case sets the quantity the
        // dialog starts from.
        info->dbeDivide->SetText(QString::fromLatin1(c.divide));
        expectDialog(ui, {});
        // Announced without a text, since the whole message, line break included, is compared
        // below.
        ui.ExpectMessage(mrOk);
        info->lblRequestInterest->Click();
        EXPECT_EQ(lastMessage(ui), c.message);
        EXPECT_FALSE(info->pblLockRequestItem);
    }
    EXPECT_EQ(requests(), 0);
}

TEST_F(ItemInfoServerTest, TheOwnerScreensRecordNamesTheCustomer)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    // The probe shows the sale documents of the list's query; SD-1-0002 is of contragent 3.
    AddFormData("10110",
                TFormData("Документи за продажба", "TfItemInfoOwnerProbe", "", 10110, "", "D_SaleHeader", 0, "", "", "",
                          false));
    // The request finds the catalogue entry just added, so this number opens the probe; the entry
    // must come first.
    ASSERT_EQ(RequestForm(10110, {so_Normal}), 0);
    auto *probe = FindOpenScreen<TfItemInfoOwnerProbe>();
    ASSERT_NE(probe, nullptr);
    // The window takes the customer from the owner's current record, so the probe must stand on
    // this document before the link is clicked.
    ASSERT_TRUE(probe->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0002")), {}));

    TfItemInfo *info = window(probe);
    info->pblContrId = QStringLiteral("1");   // the owner's record comes first
    // Two modal levels: this script answers the window, and from inside it announces the dialog
    // and the message that the link will bring up.
    ui.ExpectModal(
        [this, probe](TCustomForm *f) {
            auto *w = static_cast<TfItemInfo *>(f);
            // While the window is shown its owner holds it as the active selector; after ShowModal
            // returns the pointer must be empty again, or the owner would keep a closed window.
            EXPECT_EQ(probe->activeSelector(), w);
            expectDialog(ui, [](TfRequestInterestComment *d) { EXPECT_EQ(d->edtContragent_Id->Text(), "3"); });
            ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
            w->lblRequestInterest->Click();
            // Without this click the window would stay open and ShowModal would not return.
            w->btnOk->Click();
        },
        QStringLiteral("TfItemInfo"));
    info->ShowModal();
    EXPECT_EQ(probe->activeSelector(), nullptr);
    // The 3 comes from the document, although pblContrId was set to 1.
    EXPECT_EQ(stored(QStringLiteral("SELECT Contragent_Id FROM R_RequestedItems")), "3");
}

TEST_F(ItemInfoServerTest, TheCustomerButtonLooksTheNameUpInTheContragentList)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    // These go in as the dialog's starting values and come back with what was chosen. The customer
    // is empty, so the dialog opens without a name.
    QString comment, item = QStringLiteral("A-1001"), description = QStringLiteral("Цимент"), contragent;
    double quantity = 1;
    expectDialog(ui, [this](TfRequestInterestComment *d) {
        EXPECT_EQ(d->edtContragent_Name->Text(), "");
        // The per cent sign is a wildcard, so the typed text is the beginning of a name; one
        // customer matches it.
        d->edtContragent_Name->SetText(QStringLiteral("Агро%"));
        // Each list is announced just before the button that opens it, as the click does not
        // return until the list has closed.
        ui.ExpectModal(
            [](TCustomForm *f) {
                auto *list = dynamic_cast<TfBaseBrowse *>(f);
                ASSERT_NE(list, nullptr);
                // The list opens on the names typed.
                ASSERT_EQ(list->cdsMaster->RecordCount(), 1);
                list->acSelect->Execute();
            },
            QStringLiteral("TfBrContragentList"));
        d->btnGetContragent_Id->Click();
        // The item chooser (890) opens on the code typed; the one item chosen keeps the code.
        ui.ExpectModal(
            [](TCustomForm *f) {
                auto *list = dynamic_cast<TfBaseBrowse *>(f);
                ASSERT_NE(list, nullptr);
                // A single record means that the typed code was passed to the list as its filter;
                // the chooser would otherwise show further items.
                ASSERT_EQ(list->cdsMaster->RecordCount(), 1);
                EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "A-1001");
                list->acSelect->Execute();
            },
            QStringLiteral("TfBaseBrowse"));
        d->btnGetItem_Id->Click();
        EXPECT_EQ(d->edtItem_Id->Text(), "A-1001");
        // The customer was chosen by name only, so the code in this box comes from the selected
        // record.
        EXPECT_EQ(d->edtContragent_Id->Text(), "3");
        EXPECT_TRUE(d->edtContragent_Name->Text().startsWith(QStringLiteral("Агро Дунав")));
        d->cbxComment->SelectItem(0);
    });
    // True means that the dialog was closed with OK; only then do the variables hold its values,
    // while a cancel would have emptied them.
    EXPECT_TRUE(CreateRequestInterestComment(comment, item, description, contragent, quantity, nullptr));
    EXPECT_EQ(contragent, "3");
    EXPECT_EQ(comment, "Склад");
    EXPECT_EQ(item, "A-1001");
    // The chosen item's description.
    EXPECT_EQ(description, "Цимент CEM II 42,5 R, чувал 25 кг");
    // No button touched the quantity, so it returns as it was given.
    EXPECT_EQ(quantity, 1);
}

}
