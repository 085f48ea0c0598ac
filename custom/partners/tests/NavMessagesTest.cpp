// The firm's ERP messages built from a posted document's records as the sending screens hold them, each sent to the
// spyne stand-in (partners_standin.py tremolux), which validates the envelope against its own declarations of the
// types and answers what it read element by element; one envelope is also read by zeep, a SOAP implementation of
// its own, from the description the stand-in publishes. The credit memo lines' invoice lines come from the real
// server's fn_GetCrMemoToInvLineNo_Tarvessa over the demo's posted sale invoices.
#include "custom/partners/TremoluxWS.h"

#include "base/services/SoapService.h"
#include "base/services/tests/ServicesFixture.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/AppServerFixture.h"
#include "testkit/PythonServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <memory>

namespace NavMessagesTestUnit {

namespace {

// The trailing slash lets callers append a script's bare name. CORVAN_SOURCE_DIR has to be a
// string literal, since the two pieces are joined at compile time inside QStringLiteral.
const QString kScripts = QStringLiteral(CORVAN_SOURCE_DIR "/custom/partners/tests/");

// A data set of the fields of Fields (their types from the values: text, whole number, number, date-time) holding
// Rows (maps of some of those fields), its first record current.
std::unique_ptr<TClientDataSet> records(const QVariantMap &Fields, const QList<QVariantMap> &Rows)
{
    // Only the types of the values in Fields matter here, their contents are ignored; tests
    // therefore pass a sample record first and the real records second. A literal's type decides
    // the column: 1 makes an integer column, 1.0 a floating one, and whatever is not a whole
    // number, number or date-time becomes text of 100 characters.
    auto d = std::make_unique<TClientDataSet>(nullptr);
    for (auto i = Fields.begin(); i != Fields.end(); ++i) {
        switch (i.value().typeId()) {
        case QMetaType::Int:
            d->AddFieldDef(i.key(), TFieldType::ftInteger);
            break;
        case QMetaType::Double:
            d->AddFieldDef(i.key(), TFieldType::ftFloat);
            break;
        case QMetaType::QDateTime:
            d->AddFieldDef(i.key(), TFieldType::ftDateTime);
            break;
        default:
            d->AddFieldDef(i.key(), TFieldType::ftWideString, 100);
        }
    }
    // The field definitions have to be complete before this call, as the columns are made from
    // them. With no Rows the result still has all its columns and simply holds no record, which is
    // how the tests make a document without lines.
    d->CreateDataSet();
    for (const QVariantMap &row : Rows) {
        d->Append();
        for (auto i = row.begin(); i != row.end(); ++i) {
            TField *f = d->FieldByName(i.key());
            // The setter follows the type of the row's own value, not that of the column, so a row
            // should give each field the same type as Fields does. A field the row leaves out is
            // not set at all.
            switch (i.value().typeId()) {
            case QMetaType::Int:
                f->SetAsInteger(i.value().toInt());
                break;
            case QMetaType::Double:
                f->SetAsFloat(i.value().toDouble());
                break;
            case QMetaType::QDateTime:
                f->SetAsDateTime(QDateTimeToDateTime(i.value().toDateTime()));
                break;
            default:
                f->SetAsString(i.value().toString());
            }
        }
        d->Post();
    }
    // Appending leaves the last record current; a header read from the current record, and a
    // test's expectation of line order, both need the first one.
    d->First();
    return d;
}

QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    // The seconds are left at zero, so at(2026, 12, 1, 10, 30) is read back as 2026-12-01T10:30:00
    // and a date without a time as midnight.
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// A posted sale document's header: an invoice of sub-document "5", or a credit memo with the given fields changed.
QVariantMap saleHeader(const QVariantMap &changes = {})
{
    // The values are picked so that a mix-up shows. The posting, document, due and annulment dates
    // all differ, only the posting date has a time of day, the sales person holds characters that
    // XML must escape, and the payment method is empty, which has to arrive as an empty element.
    QVariantMap h{{QStringLiteral("DocSubType_id"), QStringLiteral("5")},
                  {QStringLiteral("DocumentNo"), QStringLiteral("ФГ-0000000901")},
                  {QStringLiteral("_NavisionSynchCode"), QStringLiteral("C-100")},
                  {QStringLiteral("PostingDate"), at(2026, 12, 1, 10, 30)},
                  {QStringLiteral("DocumentDate"), at(2026, 11, 30)},
                  {QStringLiteral("DueDate"), at(2026, 12, 15)},
                  {QStringLiteral("Currency_id"), QStringLiteral("BGN")},
                  {QStringLiteral("CurrencyFactor"), 1.0},
                  {QStringLiteral("_NAVSalesPerson"), QStringLiteral("SP<&>")},
                  {QStringLiteral("_Halvorin_BGDesc"), QStringLiteral("RC-SOF")},
                  {QStringLiteral("_Halvorin_SubBGDscr"), QStringLiteral("LOC-1")},
                  {QStringLiteral("PayTerm_Id"), QStringLiteral("30D")},
                  {QStringLiteral("PayMethod_Id"), QString()},
                  {QStringLiteral("ToInvoiceNo"), QStringLiteral("ФГ-0000000900")},
                  {QStringLiteral("DoNotIncInVATLedger"), 1},
                  {QStringLiteral("TotalValue"), 20.0},
                  {QStringLiteral("TotalVAT"), 24.0},
                  {QStringLiteral("PriceIncludingVAT"), 1},
                  {QStringLiteral("Annul"), 0},
                  {QStringLiteral("AnnulDate"), at(2026, 12, 2)},
                  {QStringLiteral("AnnulDescription"), QStringLiteral("Грешна фактура")},
                  {QStringLiteral("AppliesToDocID"), QStringLiteral("GSRC-1-0001")}};
    // Inserting under an existing key replaces its value, so a test names only what differs. The
    // keys are case-sensitive: a change spelled otherwise than above would add a second field and
    // leave the first as it was.
    for (auto i = changes.begin(); i != changes.end(); ++i) h.insert(i.key(), i.value());
    return h;
}

QVariantMap saleLine(const char *catalogNo, int lineNo, double price, const char *code)
{
    // The totals are fixed and do not follow the price: a line at 12.0 and one at 10.555 both hold
    // 15.0 and 18.0. The messages are expected to carry these amounts as stored, so a builder that
    // worked them out from price, quantity and discount would fail.
    return {{QStringLiteral("TypeForNAV"), 2},
            {QStringLiteral("Type"), QStringLiteral("1")},
            {QStringLiteral("Code"), QString::fromUtf8(code)},
            {QStringLiteral("Id"), QStringLiteral("L-%1").arg(lineNo)},
            {QStringLiteral("CatalogNo"), QString::fromUtf8(catalogNo)},
            {QStringLiteral("Measure_Id"), QStringLiteral("бр.")},
            {QStringLiteral("Quantity"), 1.5},
            {QStringLiteral("UnitPrice"), price},
            {QStringLiteral("VATPercent"), 20.0},
            {QStringLiteral("LineDiscount"), 2.5},
            {QStringLiteral("TotalValue"), 15.0},
            {QStringLiteral("TotalVAT"), 18.0},
            {QStringLiteral("GenBusPostGroup_Id"), QStringLiteral("DOM")},
            {QStringLiteral("GenProdPostGroup_Id"), QStringLiteral("GOODS")},
            {QStringLiteral("VATBusPostGroup_Id"), QStringLiteral("VDOM")},
            {QStringLiteral("VATProdPostGroup_Id"), QStringLiteral("V20")},
            {QStringLiteral("Line_No"), lineNo},
            {QStringLiteral("Description"), QStringLiteral("Цимент & <вар>")}};
}

QVariantMap purchaseHeader(const QVariantMap &changes = {})
{
    // Two similar ledger fields start out opposite: DoNotIncInVatLedger is 0 and
    // NotIncludeVatLedger is 1. An unchanged header thus gives an invoice inside the VAT ledger
    // but a credit memo outside it, which shows that each kind reads its own field. The vendor's
    // invoice and credit memo numbers differ for the same reason.
    QVariantMap h{{QStringLiteral("DocSubType_id"), QStringLiteral("5")},
                  {QStringLiteral("DocumentNo"), QStringLiteral("ДФ-7")},
                  {QStringLiteral("_NavisionSynchPurchCode"), QStringLiteral("V-9")},
                  {QStringLiteral("PostingDate"), at(2026, 12, 3)},
                  {QStringLiteral("DocumentDate"), at(2026, 12, 2)},
                  {QStringLiteral("DueDate"), at(2026, 12, 31)},
                  {QStringLiteral("Currency_id"), QStringLiteral("EUR")},
                  {QStringLiteral("CurrencyFactor"), 1.95583},
                  {QStringLiteral("VendorInvoiceNo"), QStringLiteral("INV-1")},
                  {QStringLiteral("VendorCreditMemoNo"), QStringLiteral("CM-1")},
                  {QStringLiteral("_NAVSalesPerson"), QStringLiteral("PP")},
                  {QStringLiteral("_Halvorin_BGDesc"), QStringLiteral("RC-VAR")},
                  {QStringLiteral("_Halvorin_SubBGDscr"), QStringLiteral("LOC-2")},
                  {QStringLiteral("PayTerm_Id"), QStringLiteral("0D")},
                  {QStringLiteral("PayMethod_Id"), QStringLiteral("БАНКА")},
                  {QStringLiteral("ToInvoiceNo"), QStringLiteral("INV-0")},
                  {QStringLiteral("DoNotIncInVatLedger"), 0},
                  {QStringLiteral("NotIncludeVatLedger"), 1},
                  {QStringLiteral("TotalValue"), 10.56},
                  {QStringLiteral("TotalVAT"), 12.67},
                  {QStringLiteral("PriceIncludingVAT"), 0},
                  {QStringLiteral("Annul"), 0},
                  {QStringLiteral("AnnulDate"), at(2026, 12, 4)},
                  {QStringLiteral("AnnulDescription"), QString()},
                  {QStringLiteral("AppliesToDoc_Id"), QStringLiteral("PI-1")}};
    for (auto i = changes.begin(); i != changes.end(); ++i) h.insert(i.key(), i.value());
    return h;
}

QVariantMap purchaseLine()
{
    // Unlike a sale line this one has no Description, Type, Code or Id, so a builder that asked
    // for them on a purchase would be asking for fields that do not exist here. The cost of 10.555
    // sits on a rounding edge.
    return {{QStringLiteral("TypeForNAV"), 1},
            {QStringLiteral("CatalogNo"), QStringLiteral("P-1")},
            {QStringLiteral("Measure_Id"), QStringLiteral("кг")},
            {QStringLiteral("Quantity"), 3.0},
            {QStringLiteral("DirectUnitCost"), 10.555},
            {QStringLiteral("VATPercent"), 20.0},
            {QStringLiteral("LineDiscount_percent"), 0.0},
            {QStringLiteral("TotalValue"), 31.67},
            {QStringLiteral("TotalVAT"), 38.0},
            {QStringLiteral("GenBusPostGroup_Id"), QStringLiteral("DOM")},
            {QStringLiteral("GenProdPostGroup_Id"), QStringLiteral("GOODS")},
            {QStringLiteral("VATBusPostGroup_Id"), QStringLiteral("VDOM")},
            {QStringLiteral("VATProdPostGroup_Id"), QStringLiteral("V20")},
            {QStringLiteral("Line_No"), 10000}};
}

TNavContext context()
{
    // The two sub-documents differ from each other and from the headers' default "5", so a test
    // reaches their special cases only by changing DocSubType_id. ToInvoiceLineNo stays unset:
    // invoices go out with line number 0, and tests of credit memo lines supply their own
    // function.
    TNavContext c;
    c.NoFiscalSubDoc = QStringLiteral("9");
    c.NoFiscalCrMemoSubDoc = QStringLiteral("8");
    c.PrecisionPrice = 2;
    c.PrecisionAmount = 2;
    return c;
}

}   // namespace

class NavMessagesTest : public ServicesFolderTest {
protected:
    void SetUp() override
    {
        ServicesFolderTest::SetUp();
        // The settings are written before any message is sent; ten seconds leave room for a slow
        // Python process without letting a hung call block the run.
        writeServices({QStringLiteral("TremoluxWSTimeoutMs=10000")});
        standIn = std::make_unique<TPythonServer>(kScripts + QStringLiteral("partners_standin.py"),
                                                  QStringList{QStringLiteral("tremolux")});
        // Port 0 means the script did not come up. A fatal failure in SetUp makes gtest skip the
        // test's body, so no test goes on with an unusable address, and the script's own error
        // output says why.
        ASSERT_NE(standIn->port, 0) << standIn->Errors().toStdString();
        url = QStringLiteral("http://127.0.0.1:%1/").arg(standIn->port);
    }
    // What the stand-in read of Message; the answer's Success and ID are checked on the way.
    QString sent(const TNavMessage &message)
    {
        const TNavAnswer a = GetTremoluxWSSoap(false, url).Send(message.Operation, message.Document);
        EXPECT_TRUE(a.Present);
        EXPECT_TRUE(a.Success) << a.ErrorText.toStdString();
        return a.ErrorText;
    }
    // Owned by the fixture object, which gtest creates anew for each test, so nothing one test
    // sent can reach another.
    std::unique_ptr<TPythonServer> standIn;
    QString url;
};

// Compares the whole reading as one string, so a missing, extra, renamed or reordered element
// fails as surely as a wrong value.
TEST_F(NavMessagesTest, ASaleInvoiceGoesWithNetPricesAndWithoutTheCreditMemoElements)
{
    auto h = records(saleHeader(), {saleHeader()});
    // The header says prices include VAT, so each is divided by 1.2 and rounded to two places:
    // 12.0 gives 10, and 10.555 gives 8.7958, then 8.80, which is written as 8.8.
    auto l =
        records(saleLine("A", 1, 0, "A"), {saleLine("CAT-1", 1, 12.0, "A-1001"), saleLine("CAT-2", 2, 10.555, "X")});
    const TNavMessage m = NavDocumentMessage(TNavDocKind::SaleInvoice, *h, *l, context());
    EXPECT_EQ(m.Operation, QStringLiteral("SendSalesDocumentToNAV"));
    // The header does hold a ToInvoiceNo, so its absence shows that the document kind decides.
    // These elements must be missing from the message altogether, whereas the empty payment method
    // is still sent as an element without text.
    EXPECT_FALSE(m.Document.contains(QStringLiteral("ToInvoiceNumber")));
    EXPECT_FALSE(m.Document.contains(QStringLiteral("ShipmentMethod")));
    EXPECT_FALSE(m.Document.contains(QStringLiteral("DamageNo")));
    // Several elements share one source: OrderDate repeats the posting date, both customer
    // elements the same code, QuantityToInvoice the quantity, and every line's LocationCode comes
    // from the header's _Halvorin_SubBGDscr. CorvanLineID is the line's Line_No.
    EXPECT_EQ(sent(m),
              QStringLiteral("DocumentType=1|DocumentNo=ФГ-0000000901|SellToCustomer=C-100|BillToCustomer=C-100|"
                             "PostingDate=2026-12-01T10:30:00|OrderDate=2026-12-01T10:30:00|"
                             "DocumentDate=2026-11-30T00:00:00|Currency=BGN|CurrencyFactor=1|SalesPerson=SP<&>|"
                             "ResponsibilityCenter=RC-SOF|PaymentTerm=30D|PaymentMethod=|DueDate=2026-12-15T00:00:00|"
                             "SalesProtocol=1|Amount=20|AmountIncludingVAT=24|IsReturn=False|Lines=2|"
                             "[Type=2;No=CAT-1;LocationCode=LOC-1;UnitOfMeasure=бр.;Quantity=1.5;"
                             "QuantityToInvoice=1.5;UnitPrice=10;Amount=15;DiscountPercent=2.5;"
                             "AmountIncludingVAT=18;GeneralBusinessPostingGroup=DOM;"
                             "GeneralProductPostingGroup=GOODS;VATBusinessPostingGroup=VDOM;"
                             "VATProductPostingGroup=V20;CorvanLineID=1;ToInvoiceLineNo=0;"
                             "Description=Цимент & <вар>]|"
                             "[Type=2;No=CAT-2;LocationCode=LOC-1;UnitOfMeasure=бр.;Quantity=1.5;"
                             "QuantityToInvoice=1.5;UnitPrice=8.8;Amount=15;DiscountPercent=2.5;"
                             "AmountIncludingVAT=18;GeneralBusinessPostingGroup=DOM;"
                             "GeneralProductPostingGroup=GOODS;VATBusinessPostingGroup=VDOM;"
                             "VATProductPostingGroup=V20;CorvanLineID=2;ToInvoiceLineNo=0;"
                             "Description=Цимент & <вар>]"));
    // The invoice of the sub-document named by c_SubDocToNoPrintFiscForNAV_Tarvessa goes as type 0.
    auto h0 = records(saleHeader(), {saleHeader({{QStringLiteral("DocSubType_id"), QStringLiteral("9")}})});
    EXPECT_EQ(NavDocumentMessage(TNavDocKind::SaleInvoice, *h0, *l, context()).Document.value("DocumentType"), 0);
}

TEST_F(NavMessagesTest, TheDocumentKindsAndReturnFlagsFollowTheirHeaders)
{
    // Changes are applied to the default headers. For sale credit memos only sub-document "8"
    // gives type 0 and a return; "9" is special for invoices alone and leaves a credit memo at
    // type 2. For purchases the ledger fields decide, and an invoice outside the ledger goes as
    // type 0 without becoming a return.
    const struct {
        const char *Case;
        TNavDocKind Kind;
        QVariantMap Changes;
        int DocumentType;
        bool IsReturn;
    } cases[] = {
        {"sale credit memo of the no-receipt sub-document",
         TNavDocKind::SaleCrMemo,
         {{QStringLiteral("DocSubType_id"), QStringLiteral("8")}},
         0,
         true},
        {"other sale credit memo", TNavDocKind::SaleCrMemo, {}, 2, false},
        {"sale credit memo of the invoices' sub-document",
         TNavDocKind::SaleCrMemo,
         {{QStringLiteral("DocSubType_id"), QStringLiteral("9")}},
         2,
         false},
        {"purchase credit memo outside the VAT ledger", TNavDocKind::PurchCrMemo, {}, 0, true},
        {"purchase credit memo in the VAT ledger",
         TNavDocKind::PurchCrMemo,
         {{QStringLiteral("NotIncludeVatLedger"), 0}},
         2,
         false},
        {"purchase invoice in the VAT ledger", TNavDocKind::PurchInvoice, {}, 1, false},
        {"purchase invoice outside the VAT ledger",
         TNavDocKind::PurchInvoice,
         {{QStringLiteral("DoNotIncInVatLedger"), 1}},
         0,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // The table holds no sale invoice, so this one comparison is enough to tell sale from
        // purchase. A sale invoice added to it would be given purchase records unless this test is
        // widened.
        const bool sale = c.Kind == TNavDocKind::SaleCrMemo;
        const QVariantMap header = sale ? saleHeader(c.Changes) : purchaseHeader(c.Changes);
        auto h = records(header, {header});
        auto l = sale ? records(saleLine("A", 1, 0, "A"), {saleLine("CAT-1", 1, 12.0, "A-1001")})
                      : records(purchaseLine(), {purchaseLine()});
        TNavContext ctx = context();
        ctx.ToInvoiceLineNo = [](TDataSet &, TDataSet &lines) {
            return lines.FieldByName(QStringLiteral("Line_No"))->AsInteger() + 1;
        };
        const TNavMessage m = NavDocumentMessage(c.Kind, *h, *l, ctx);
        EXPECT_EQ(m.Document.value(QStringLiteral("DocumentType")).toInt(), c.DocumentType);
        EXPECT_EQ(m.Document.value(QStringLiteral("IsReturn")).toBool(), c.IsReturn);
        const QString read = sent(m);
        EXPECT_TRUE(read.contains(QStringLiteral("IsReturn=%1|").arg(c.IsReturn ? "True" : "False")))
            << read.toStdString();
        // Compares two truth values, so it works both ways: credit memos must name the invoice
        // they correct, and a purchase invoice must not carry the element even though its header
        // has a ToInvoiceNo.
        EXPECT_EQ(read.contains(QStringLiteral("|ToInvoiceNumber=")), c.Kind != TNavDocKind::PurchInvoice);
        if (!sale && c.Kind == TNavDocKind::PurchCrMemo) {
            // A purchase credit memo is due on its posting day and names the vendor's credit memo.
            EXPECT_TRUE(read.contains(QStringLiteral("|DueDate=2026-12-03T00:00:00|"))) << read.toStdString();
            // The header also holds INV-1, so CM-1 shows the credit memo's own number being
            // chosen. Below, 10.555 holds no VAT and is only rounded, to 10.56, and the bracket
            // straight after 10001 shows that no element follows the line number.
            EXPECT_TRUE(read.contains(QStringLiteral("|VendorInvoiceNo=CM-1|")));
            EXPECT_TRUE(read.contains(QStringLiteral("UnitPrice=10.56;")));
            EXPECT_TRUE(read.contains(QStringLiteral("ToInvoiceLineNo=10001]")));
            EXPECT_FALSE(read.contains(QStringLiteral("Description=")));
        }
        if (sale) EXPECT_TRUE(read.contains(QStringLiteral("ToInvoiceLineNo=2;"))) << read.toStdString();
    }
}

TEST_F(NavMessagesTest, AnAnnulledDocumentGoesAsItsVoidNotice)
{
    // The first number is 1 for sales and 2 for purchases. The second is 2 for a credit memo, 0
    // for an invoice of sub-document "9" and 1 for another invoice. For a purchase invoice it is
    // thus the sub-document that counts here, not the ledger field that decides while the document
    // is not annulled.
    const struct {
        TNavDocKind Kind;
        QString SubDoc;
        const char *Expected;
    } cases[] = {
        {TNavDocKind::SaleInvoice, QStringLiteral("5"), "Type=1|DocumentType=1|"},
        {TNavDocKind::SaleInvoice, QStringLiteral("9"), "Type=1|DocumentType=0|"},
        {TNavDocKind::SaleCrMemo, QStringLiteral("9"), "Type=1|DocumentType=2|"},
        {TNavDocKind::PurchInvoice, QStringLiteral("9"), "Type=2|DocumentType=0|"},
        {TNavDocKind::PurchInvoice, QStringLiteral("1"), "Type=2|DocumentType=1|"},
        {TNavDocKind::PurchCrMemo, QStringLiteral("9"), "Type=2|DocumentType=2|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Expected);
        const QVariantMap changes{{QStringLiteral("Annul"), 1}, {QStringLiteral("DocSubType_id"), c.SubDoc}};
        const QVariantMap header = c.Kind == TNavDocKind::SaleInvoice || c.Kind == TNavDocKind::SaleCrMemo
            ? saleHeader(changes)
            : purchaseHeader(changes);
        auto h = records(header, {header});
        // The lines are empty and have purchase fields even for a sale, so the notice has to be
        // built from the header alone; a builder that first read sale line fields would be caught
        // here.
        auto l = records(purchaseLine(), {});
        const TNavMessage m = NavDocumentMessage(c.Kind, *h, *l, context());
        EXPECT_EQ(m.Operation, QStringLiteral("SendVoidDocumentToNAV"));
        const QString read = sent(m);
        EXPECT_TRUE(read.startsWith(QString::fromUtf8(c.Expected))) << read.toStdString();
        EXPECT_TRUE(read.contains(header.value(QStringLiteral("DocumentNo")).toString()));
    }
    // One notice is compared in full. Its VoidDate is the annulment date, 2 December, not the
    // posting date of the day before, and the reason closes the text without a name in front of
    // it.
    auto h = records(saleHeader(), {saleHeader({{QStringLiteral("Annul"), 1}})});
    auto l = records(saleLine("A", 1, 0, "A"), {});
    EXPECT_EQ(sent(NavDocumentMessage(TNavDocKind::SaleInvoice, *h, *l, context())),
              QStringLiteral("Type=1|DocumentType=1|DocumentNo=ФГ-0000000901|VoidDate=2026-12-02T00:00:00|"
                             "Грешна фактура"));
}

TEST_F(NavMessagesTest, ATransferSendsEveryLineRecordAndADocumentWithoutLinesAnEmptyList)
{
    const QVariantMap header{{QStringLiteral("SourceDocumentNo"), QStringLiteral("ПР-5")},
                             {QStringLiteral("PostingDate"), at(2026, 12, 5, 8, 0)},
                             {QStringLiteral("_Halvorin_BGDesc_Send"), QStringLiteral("RC-A")},
                             {QStringLiteral("_Halvorin_BGDesc_Rec"), QStringLiteral("RC-B")},
                             {QStringLiteral("ShipBGNAV_SubBGDscr"), QStringLiteral("L-A")},
                             {QStringLiteral("RecvBGNAV_SubBGDscr"), QStringLiteral("L-B")},
                             {QStringLiteral("TranBGNAV_SubBGDscr"), QStringLiteral("L-T")}};
    // The quantity is taken as a double so that the sample record makes a floating column; had it
    // been a whole number, the column would be an integer one and could not hold 2.25.
    auto line = [](const char *item, double q) {
        return QVariantMap{{QStringLiteral("CatalogNo"), QString::fromUtf8(item)},
                           {QStringLiteral("Measure_Id"), QStringLiteral("бр.")},
                           {QStringLiteral("Quantity"), q}};
    };
    auto h = records(header, {header});
    auto l = records(line("x", 1), {line("T-1", 1), line("T-2", 2.25), line("T-3", 1000)});
    const QString head = QStringLiteral("DocumentNumber=ПР-5|PostingDate=2026-12-05T08:00:00|FromRespCenter=RC-A|"
                                        "ToRespCenter=RC-B|TransferFromCode=L-A|TransferToCode=L-B|InTransitCode=L-T|");
    // With false the whole quantity goes to QuantityToShip and with true to QuantityToReceive; the
    // other one and both quantities already handled stay 0. The quantity 1000 also checks that a
    // round number is written out in full and not with an exponent.
    EXPECT_EQ(sent(NavTransferMessage(false, *h, *l)),
              head +
                  QStringLiteral("Lines=3|"
                                 "[ItemNo=T-1;Quantity=1;UnitOfMeasure=бр.;QuantityToShip=1;QuantityToReceive=0;"
                                 "QuantityShipped=0;QuantityReceived=0]|"
                                 "[ItemNo=T-2;Quantity=2.25;UnitOfMeasure=бр.;QuantityToShip=2.25;"
                                 "QuantityToReceive=0;QuantityShipped=0;QuantityReceived=0]|"
                                 "[ItemNo=T-3;Quantity=1000;UnitOfMeasure=бр.;QuantityToShip=1000;"
                                 "QuantityToReceive=0;QuantityShipped=0;QuantityReceived=0]"));
    // The same data sets serve a second message, so the builder has to go back to the first line
    // itself and may not rely on where the previous call left the current record.
    EXPECT_TRUE(sent(NavTransferMessage(true, *h, *l))
                    .contains(QStringLiteral("[ItemNo=T-2;Quantity=2.25;UnitOfMeasure=бр.;QuantityToShip=0;"
                                             "QuantityToReceive=2.25;")));
    auto none = records(line("x", 1), {});
    // The header elements are unchanged and the list is read as having no entries; a data set
    // without records must not produce one blank line. The sale invoice below has to behave the
    // same way.
    EXPECT_EQ(sent(NavTransferMessage(true, *h, *none)), head + QStringLiteral("Lines=0"));
    auto sh = records(saleHeader(), {saleHeader()});
    auto sl = records(saleLine("A", 1, 0, "A"), {});
    EXPECT_TRUE(
        sent(NavDocumentMessage(TNavDocKind::SaleInvoice, *sh, *sl, context())).endsWith(QStringLiteral("|Lines=0")));
}

TEST_F(NavMessagesTest, AnotherImplementationReadsTheSaleCreditMemoEnvelopeAlike)
{
    // Sub-document "8" is the credit memo case that goes as type 0 with the return flag set, so
    // both values differ from those of an ordinary credit memo.
    auto h = records(saleHeader(), {saleHeader({{QStringLiteral("DocSubType_id"), QStringLiteral("8")}})});
    auto l = records(saleLine("A", 1, 0, "A"), {saleLine("CAT-1", 1, 12.0, "A-1001")});
    TNavContext ctx = context();
    ctx.ToInvoiceLineNo = [](TDataSet &, TDataSet &) { return 3; };
    const TNavMessage m = NavDocumentMessage(TNavDocKind::SaleCrMemo, *h, *l, ctx);
    const TSoapService &s = TremoluxWSService();
    // Builds the envelope from the service description without sending it, so that zeep reads the
    // bytes the program itself produces.
    const QByteArray envelope = SoapEnvelope(s, *s.Operation(m.Operation), {{QStringLiteral("document"), m.Document}});
    const QString file = root + QStringLiteral("envelope.xml");
    {
        // The inner block closes the file, and so flushes it, before the other process opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(envelope);
    }
    QProcess zeep;
    zeep.start(PythonProgram(),
               {kScripts + QStringLiteral("zeep_read.py"), url + QStringLiteral("?wsdl"), m.Operation, file});
    // False also covers a program that could not be started, and the exit code means something
    // only once the process has finished. Both checks are fatal, since without output the rest
    // would report nothing but follow-on failures.
    ASSERT_TRUE(zeep.waitForFinished(60000));
    ASSERT_EQ(zeep.exitCode(), 0) << zeep.readAllStandardError().toStdString();
    // The one part of the message: zeep hands out the document itself.
    const QByteArray json = zeep.readAllStandardOutput();
    // Text that is not JSON gives an empty object instead of an error, so the next check looks for
    // one known key and prints the raw output if it is missing.
    const QJsonObject d = QJsonDocument::fromJson(json).object();
    ASSERT_TRUE(d.contains(QStringLiteral("DocumentType"))) << json.toStdString();
    EXPECT_EQ(d.value(QStringLiteral("DocumentType")).toInt(), 0);
    EXPECT_EQ(d.value(QStringLiteral("IsReturn")).toBool(), true);
    EXPECT_EQ(d.value(QStringLiteral("DocumentNo")).toString(), QStringLiteral("ФГ-0000000901"));
    EXPECT_EQ(d.value(QStringLiteral("ToInvoiceNumber")).toString(), QStringLiteral("ФГ-0000000900"));
    EXPECT_EQ(d.value(QStringLiteral("SalesPerson")).toString(), QStringLiteral("SP<&>"));
    EXPECT_EQ(d.value(QStringLiteral("PaymentMethod")).toString(), QString());
    // isNull is true only for a key that is present with the value null, not for an absent key.
    // zeep knows these elements from the description and reports them as null when the envelope
    // leaves them out.
    EXPECT_TRUE(d.value(QStringLiteral("ShipmentMethod")).isNull());
    EXPECT_TRUE(d.value(QStringLiteral("DamageNo")).isNull());
    EXPECT_EQ(d.value(QStringLiteral("PostingDate")).toString(), QStringLiteral("2026-12-01T10:30:00"));
    EXPECT_EQ(d.value(QStringLiteral("OrderDate")).toString(), QStringLiteral("2026-12-01T10:30:00"));
    // Decimal numbers arrive as JSON strings, so they are compared as text; toString on a real
    // JSON number would give an empty string.
    EXPECT_EQ(d.value(QStringLiteral("AmountIncludingVAT")).toString(), QStringLiteral("24"));
    // Each step gives an empty value when its level is missing, and first() on an empty array
    // gives an undefined one, so a wrong nesting ends in failed checks below and not in a crash.
    const QJsonObject line = d.value(QStringLiteral("Lines"))
                                 .toObject()
                                 .value(QStringLiteral("SalesDocumentLine"))
                                 .toArray()
                                 .first()
                                 .toObject();
    EXPECT_EQ(line.value(QStringLiteral("UnitPrice")).toString(), QStringLiteral("10"));
    EXPECT_EQ(line.value(QStringLiteral("ToInvoiceLineNo")).toInt(), 3);
    EXPECT_EQ(line.value(QStringLiteral("CorvanLineID")).toInt(), 1);
    EXPECT_EQ(line.value(QStringLiteral("Description")).toString(), QStringLiteral("Цимент & <вар>"));
}

TEST(NavNetUnitPrice, PricesLoseTheirVatOrAreRoundedToTheAmountPrecision)
{
    // A price with VAT is divided by 1 + VAT/100 and rounded to PP places: 1 at 20% gives 0.8333
    // with four. A price without VAT keeps its value and is rounded to PA places: 0.1 with none
    // gives 0. A half moves away from zero on either sign, hence 10.56 and -10.56. PP and PA
    // mostly differ, so swapping them shows.
    const struct {
        double Price;
        bool WithVAT;
        double VAT;
        int PP, PA;
        const char *Expected;
    } cases[] = {
        {12, true, 20, 2, 2, "10"},       {10.555, false, 20, 4, 2, "10.56"}, {-10.555, false, 20, 4, 2, "-10.56"},
        {10.555, true, 0, 2, 4, "10.56"}, {1, true, 20, 4, 2, "0.8333"},      {0.1, false, 20, 2, 0, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Expected);
        // Compared as written text, not as a floating number, which also fixes that trailing zeros
        // are dropped: 10, not 10.00.
        EXPECT_EQ(NavDecimal(NavNetUnitPrice(c.Price, c.WithVAT, c.VAT, c.PP, c.PA)), QString::fromUtf8(c.Expected));
    }
}

// ---- the server's invoice line of a credit memo line ----

TEST_F(AppServerTest, ACreditMemoLineFindsItsInvoiceLineByTypeAndCode)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    // Line number 0 means that no invoice line matches. Each failing case changes one thing in a
    // search that succeeds, so it shows which part of the key made the difference.
    const struct {
        const char *Invoice, *Type, *Code;
        bool Purchase;
        int LineNo;
    } cases[] = {
        {"GSRC-1-0001", "1", "A-1001", false, 2},  {"GSRC-1-0001", "1", "A-1003", false, 3},
        {"GSRC-1-0002", "1", "A-1001", false, 2},  {"GSRC-1-0001", "2", "A-1001", false, 0},   // another line type
        {"GSRC-1-0001", "1", "A-2001", false, 0},                                              // not on that invoice
        {"GSRC-1-0001", "1", "O'Brien", false, 0},   // a quote stays inside its literal
        {"GSRC-1-0001", "1", "A-1001", true, 0},     // the purchase invoices are another table
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.Invoice) + " " + k.Code);
        EXPECT_EQ(GetCrMemoToInvLineNo(c->S(), QStringLiteral("1"), QString::fromUtf8(k.Invoice),
                                       QString::fromUtf8(k.Type), QString::fromUtf8(k.Code), k.Purchase,
                                       QStringLiteral("CM-L-1")),
                  k.LineNo);
    }
    Variant row;
    // Asks the server function directly to see which record it picks, not just its line number.
    // The result 1 stands for a row found, and the check is fatal because row is read next.
    ASSERT_EQ(c->S().RequestValue(0,
                                  QStringLiteral("fn_GetCrMemoToInvLineNo_Tarvessa('1', 'GSRC-1-0001', '1', "
                                                 "'A-1001', 0, 'x')"),
                                  QStringLiteral("Id,Line_no"), Variant::Null(), row, false),
              1);
    // The index of the first column is taken from the array itself, so the test does not assume
    // that it starts at zero.
    EXPECT_EQ(VarToStr(row[row.LowBound()]), QStringLiteral("GSRC-L-1-0002"));
    // Another company's invoice is not read for a session of company 1's user; a bad kind is refused.
    auto demo = LoggedIn();
    EXPECT_EQ(GetCrMemoToInvLineNo(demo->S(), QStringLiteral("2"), QStringLiteral("GSRC-1-0001"), QStringLiteral("1"),
                                   QStringLiteral("A-1001"), false, QStringLiteral("x")),
              0);
    // The same call with 0 in place of 5 found its row in this session, so the refusal can only
    // come from that argument. Less than 1 accepts both an empty result and a negative error code.
    EXPECT_LT(c->S().RequestValue(0,
                                  QStringLiteral("fn_GetCrMemoToInvLineNo_Tarvessa('1', 'GSRC-1-0001', '1', "
                                                 "'A-1001', 5, 'x')"),
                                  QStringLiteral("Id,Line_no"), Variant::Null(), row, false),
              1);
}

}   // namespace NavMessagesTestUnit
