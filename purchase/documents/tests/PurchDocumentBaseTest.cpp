// The purchase document base on the demo purchase card, made without a server (its datasets defined here): the
// guards of a document in the warehouse check (a line of a checked document is not deleted, a document in the check
// is not changed), the recalculation before a save (the worked example: 120.00 gross at 20 %, 10 % off gives 90.00
// and VAT 18.00), the line handlers bound to the fields (the previous handler still runs first) and a new line's
// defaults.
#include "purchase/documents/uEdPurchase.h"
#include "purchase/documents/uPurchKinds.h"

#include "base/formbases/uChangeCurrencyRate.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DBGrids.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

namespace PurchDocumentBaseTestUnit {

namespace {

class PurchDocumentBase : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pa = LocalData.PrecisionAmount;
        pp = LocalData.PrecisionPrice;
        checked = LocalData.CanChangeCheckedDocument;
        LocalData.PrecisionAmount = 2;
        LocalData.PrecisionPrice = 2;
        LocalData.CanChangeCheckedDocument = 0;
        screen = make();
        screen->Construct();
        // The rights a menu node would give.
        TRecFormRights &r = screen->pblFormRights;
        r.ReadRight = r.EditRight = r.InsertRight = r.DeleteRight = true;
        TClientDataSet *m = screen->cdsMaster, *d = screen->cdsDetail;
        for (const char *n : {"Id", "Comp_Id", "Currency_Id", "Contragent_Id", "GenBusPostGroup_Id",
                              "VATBusPostGroup_Id", "BusinessGroup_Id"})
            m->AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 40);
        for (const char *n : {"PriceIncludingVAT", "DocumentType", "CheckStatus"})
            m->AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n :
             {"CurrencyFactor", "TotalValue", "TotalValue_LCY", "TotalVat", "TotalVAT_LCY", "VatValue", "VATValue_LCY"})
            m->AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        m->CreateDataSet();
        for (const char *n : {"ID", "Master_Id", "Comp_Id", "Code", "Currency_Id", "GenBusPostGroup_Id",
                              "VATBusPostGroup_Id", "VATProdPostGroup_Id", "BusinessGroup_Id", "AccountDimension_Id"})
            d->AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 40);
        for (const char *n : {"Line_No", "Type", "PriceIncludingVAT", "DocumentType", "VATLedger"})
            d->AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n : {"Quantity", "QtyPerUnitOfMeasure", "Quantity_Base", "DirectUnitCost_ACY", "LineDiscount",
                              "LineDiscountAmount", "InvDiscAmount", "IndirectCostPercent", "UnitCost_ACY",
                              "UnitCost_LCY", "VATPercent", "TotalPrice", "TotalValue", "VATBaseAmount", "VATValue",
                              "TotalVAT", "TotalValue_LCY", "VATValue_LCY", "TotalVAT_LCY"})
            d->AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        d->CreateDataSet();
        m->Append();
        m->FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("PD-1"));
        m->FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(1);
        m->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1);
        m->FieldByName(QStringLiteral("CheckStatus"))->SetAsInteger(0);
        m->FieldByName(QStringLiteral("VATBusPostGroup_Id"))->SetAsString(QStringLiteral("ВЪТР"));
        m->Post();
    }
    void TearDown() override
    {
        delete screen;
        LocalData.PrecisionAmount = pa;
        LocalData.PrecisionPrice = pp;
        LocalData.CanChangeCheckedDocument = checked;
        UiTest::TearDown();
    }
    void addLine(double price, double discount)
    {
        TClientDataSet *d = screen->cdsDetail;
        d->Append();
        d->FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("L%1").arg(d->RecordCount() + 1));
        d->FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
        d->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
        d->FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(20);
        d->FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
        d->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->SetAsFloat(price);
        d->FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(discount);
        d->Post();
    }
    // The warehouse check's state as the server would store it (no edit of the screen's own).
    void checkStatus(int status)
    {
        TClientDataSet *m = screen->cdsMaster;
        const TNotifyEvent stateChange = screen->dsMaster->OnStateChange;
        screen->dsMaster->OnStateChange = TNotifyEvent();
        m->Edit();
        m->FieldByName(QStringLiteral("CheckStatus"))->SetAsInteger(status);
        m->Post();
        screen->dsMaster->OnStateChange = stateChange;
    }
    // The screen under test: the purchase card, or a card of another kind built on it.
    virtual TfEdPurchase *make() { return new TfEdPurchase(nullptr); }
    double line(const char *f) { return screen->cdsDetail->FieldByName(QString::fromLatin1(f))->AsFloat(); }
    double head(const char *f) { return screen->cdsMaster->FieldByName(QString::fromLatin1(f))->AsFloat(); }
    TfEdPurchase *screen = nullptr;
    qint8 pa = 2, pp = 2;
    int checked = 0;
};

// The credit memo card on the same datasets.
class PurchCrMemoLineRules : public PurchDocumentBase {
protected:
    TfEdPurchase *make() override { return new TfEdPurchCrMemo(nullptr); }
};

}   // namespace

// The credit memo's unit size: a net line of 2 at 5.00 (base 2) whose factor goes from 1 to 12 costs 60.00 a unit, base
// 24, and is worked out again; a factor of 0 becomes 1 (the price back at 5.00, base 2).
TEST_F(PurchCrMemoLineRules, ThePriceFollowsTheUnitSizeAndAFactorOf0Is1)
{
    TClientDataSet *m = screen->cdsMaster, *d = screen->cdsDetail;
    m->Edit();
    m->FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
    m->Post();
    screen->AttachDynamicEvents(m);
    screen->AttachDynamicEvents(d);
    d->Append();
    d->FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(20);
    d->FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
    d->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(2);
    d->FieldByName(QStringLiteral("QtyPerUnitOfMeasure"))->SetAsFloat(1);
    d->FieldByName(QStringLiteral("Quantity_Base"))->SetAsFloat(2);
    d->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->SetAsFloat(5);
    struct TCase {
        double factor, price, base;
    };
    for (const TCase &c : {TCase{12, 60, 24}, TCase{0, 5, 2}}) {
        SCOPED_TRACE(c.factor);
        d->FieldByName(QStringLiteral("QtyPerUnitOfMeasure"))->SetAsFloat(c.factor);
        EXPECT_DOUBLE_EQ(line("QtyPerUnitOfMeasure"), c.factor == 0 ? 1 : c.factor);
        EXPECT_DOUBLE_EQ(line("DirectUnitCost_ACY"), c.price);
        EXPECT_DOUBLE_EQ(line("Quantity_Base"), c.base);
        // Worked out again at the new price (net).
        EXPECT_DOUBLE_EQ(line("TotalValue"), c.price * 2);
        EXPECT_FALSE(screen->pblInCalcField);
    }
}

// The credit memo's line price basis set apart from the header's goes back to it: a gross line of 120.00 at 20 %
// under a net header becomes net 100.00; a net line of 100.00 under a gross header becomes gross 120.00.
TEST_F(PurchCrMemoLineRules, ALinesPriceBasisGoesBackToTheHeadersWithItsPriceTurned)
{
    TClientDataSet *m = screen->cdsMaster, *d = screen->cdsDetail;
    screen->AttachDynamicEvents(m);
    screen->AttachDynamicEvents(d);
    struct TCase {
        int header, line;
        double price, turned;
    };
    for (const TCase &c : {TCase{0, 1, 120, 100}, TCase{1, 0, 100, 120}}) {
        SCOPED_TRACE(c.header);
        m->Edit();
        m->FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(c.header);
        m->Post();
        d->Append();
        d->FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(20);
        d->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
        d->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->SetAsFloat(c.price);
        d->FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(c.line);
        EXPECT_EQ(d->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger(), c.header);
        EXPECT_DOUBLE_EQ(line("DirectUnitCost_ACY"), c.turned);
        EXPECT_FALSE(screen->pblInCalcField);
        d->Cancel();
    }
}

// The recalculation before a save: every line in the header's price basis through the line-discount rule, the VAT
// per group and the header's totals (the worked example, twice).
TEST_F(PurchDocumentBase, TheRecalculationGivesTheWorkedExamplesFigures)
{
    addLine(120, 10);
    addLine(120, 10);
    ASSERT_TRUE(screen->DoRecalcDocument());
    screen->cdsDetail->First();
    EXPECT_EQ(screen->cdsDetail->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger(), 1);
    EXPECT_DOUBLE_EQ(line("LineDiscountAmount"), 10);
    EXPECT_DOUBLE_EQ(line("UnitCost_ACY"), 90);
    EXPECT_DOUBLE_EQ(line("TotalValue"), 90);
    EXPECT_DOUBLE_EQ(line("VATValue"), 18);
    EXPECT_DOUBLE_EQ(head("TotalValue"), 180);
    EXPECT_DOUBLE_EQ(head("VatValue"), 36);
    EXPECT_DOUBLE_EQ(head("TotalVat"), 216);
    EXPECT_DOUBLE_EQ(head("TotalVAT_LCY"), 216);
}

// A line of a document in the warehouse check (CheckStatus not 0) is not deleted without the right to change checked
// documents: the user is told, the line stays; with the right it goes.
TEST_F(PurchDocumentBase, ALineOfACheckedDocumentIsNotDeletedWithoutTheRight)
{
    addLine(10, 0);
    addLine(20, 0);
    for (int status : {1, 2}) {
        checkStatus(status);
        ui.ExpectMessage(mrOk, QStringLiteral("проверен"));
        EXPECT_ANY_THROW(screen->cdsDetail->Delete()) << status;
        EXPECT_EQ(screen->cdsDetail->RecordCount(), 2) << status;
    }
    LocalData.CanChangeCheckedDocument = 1;
    screen->cdsDetail->Delete();
    EXPECT_EQ(screen->cdsDetail->RecordCount(), 1);
    checkStatus(0);
    LocalData.CanChangeCheckedDocument = 0;
    screen->cdsDetail->Delete();
    EXPECT_EQ(screen->cdsDetail->RecordCount(), 0);
}

// A document in the check (CheckStatus 1) may not be changed and its lines are locked; a checked one (2) is locked
// without the right; any other is open again.
TEST_F(PurchDocumentBase, ADocumentInTheCheckIsNotChangedAndItsLinesAreLocked)
{
    checkStatus(1);
    EXPECT_FALSE(screen->CheckDataModification(true, false, false));
    EXPECT_TRUE(screen->dbgDetail->ReadOnly());
    // The header is not put into editing.
    EXPECT_ANY_THROW(screen->cdsMaster->Edit());
    EXPECT_EQ(screen->cdsMaster->State(), dsBrowse);
    checkStatus(2);
    screen->CheckDataModification(true, false, false);
    EXPECT_TRUE(screen->dbgDetail->ReadOnly());
    LocalData.CanChangeCheckedDocument = 1;
    screen->CheckDataModification(true, false, false);
    EXPECT_FALSE(screen->dbgDetail->ReadOnly());
    LocalData.CanChangeCheckedDocument = 0;
    checkStatus(0);
    screen->CheckDataModification(true, false, false);
    EXPECT_FALSE(screen->dbgDetail->ReadOnly());
}

// The card's fields are bound to the base's handlers: a typed price, discount or quantity recomputes the line; a new
// line takes the header's price basis, groups and the next number.
TEST_F(PurchDocumentBase, TheBoundFieldsRecomputeTheLineAndANewLineTakesTheHeadersDefaults)
{
    TClientDataSet *d = screen->cdsDetail;
    screen->AttachDynamicEvents(screen->cdsMaster);
    screen->AttachDynamicEvents(d);
    screen->AttachDynamicEvents(d);   // bound twice: the handler does not call itself
    d->Append();
    EXPECT_EQ(d->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger(), 1);
    EXPECT_EQ(d->FieldByName(QStringLiteral("VATBusPostGroup_Id"))->AsString(), QStringLiteral("ВЪТР"));
    EXPECT_EQ(d->FieldByName(QStringLiteral("Master_Id"))->AsString(), QStringLiteral("PD-1"));
    d->FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(20);
    d->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
    d->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->SetAsFloat(120);
    EXPECT_DOUBLE_EQ(line("TotalValue"), 100);
    d->FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(10);
    EXPECT_DOUBLE_EQ(line("UnitCost_ACY"), 90);
    EXPECT_DOUBLE_EQ(line("VATValue"), 18);
    d->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(3);
    EXPECT_DOUBLE_EQ(line("Quantity_Base"), 3);
    EXPECT_DOUBLE_EQ(line("TotalValue"), 270);
    EXPECT_FALSE(screen->pblInCalcField);
}

// "$" on a document at rate 1 with one line: the dialog shows the document's currency and rate; a rate typed and
// confirmed becomes the document's rate and its lines' local figures follow it; Cancel, or a rate that is no number
// above zero (told in a message), leaves the document as it was.
TEST_F(PurchDocumentBase, TheRateDialogChangesTheDocumentsRateAndItsLinesLocalFigures)
{
    addLine(100, 0);
    const struct {
        const char *what;
        const char *typed;     // nullptr: the dialog is cancelled
        const char *message;   // the error shown, or nullptr
        double rate;
    } cases[] = {
        {"a whole rate", "2", nullptr, 2},  {"a rate with a decimal comma", "1,95583", nullptr, 1.95583},
        {"cancelled", nullptr, nullptr, 1}, {"no number", "abc", "\"abc\"", 1},
        {"zero", "0", "\"0\"", 1},          {"below zero", "-2", "\"-2\"", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TClientDataSet *m = screen->cdsMaster;
        m->Edit();
        m->FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("EUR"));
        m->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1);
        m->Post();
        QString shownCurrency, shownRate;
        ui.ExpectModal(
            [&](TCustomForm *f) {
                auto *d = static_cast<TfChangeCurrencyRate *>(f);
                shownCurrency = d->eCurrency->Text();
                shownRate = d->eFixing->Text();
                if (c.typed) {
                    d->eFixing->SetText(QString::fromUtf8(c.typed));
                    d->btnOKClick(d->btnOK);
                } else {
                    d->btnCancelClick(d->btnCancel);
                }
            },
            QStringLiteral("TfChangeCurrencyRate"));
        if (c.message) ui.ExpectMessage(mrOk, QString::fromUtf8(c.message));
        screen->acSetCurrencyFactor->Execute();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(shownCurrency, "EUR");
        EXPECT_EQ(shownRate, "1");
        EXPECT_DOUBLE_EQ(head("CurrencyFactor"), c.rate);
        screen->cdsDetail->First();
        if (c.rate != 1) EXPECT_NEAR(line("UnitCost_LCY"), line("UnitCost_ACY") * c.rate, 0.005);
        if (screen->cdsMaster->State() != dsBrowse) screen->cdsMaster->Post();
        if (screen->cdsDetail->State() != dsBrowse) screen->cdsDetail->Post();
    }
}

}   // namespace PurchDocumentBaseTestUnit
