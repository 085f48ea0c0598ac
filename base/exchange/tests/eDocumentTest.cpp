// The e-document providers against the demo server: the demo mapping of S_XMLMappings filled from a sale
// document's header and lines, prefixed nodes dropped; the mapping's rules case by case; bad templates and
// mappings leave the result empty, logged and told to the user in Bulgarian; the factory; the bank-service provider's
// settings screen (3740).
#include "base/exchange/ueDocBankServiceSettings.h"
#include "base/exchange/ueDocument.h"

#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/ueDocumentFactory.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <QtXml/QDomDocument>
#include <gtest/gtest.h>
#include <memory>

namespace eDocumentTestUnit {

namespace {
// Feeds small datasets, templates and mappings to the provider's GetResultXML and compares the XML
// that comes out, then has the factory create providers and opens the settings screen of one.
// TDataSets supplies the data: a mapping's dsIndex is a position in its list, 0 for the header and
// 1 for the lines. The template and mapping come from the server in the first test and are written
// out in the others. The fixture collects log entries in logged, and a message box has to be
// announced to ui before the call that shows it.
struct TDataSets {
    std::unique_ptr<TClientDataSet> header{new TClientDataSet(nullptr)};
    std::unique_ptr<TClientDataSet> lines{new TClientDataSet(nullptr)};
    TCDSOptions h, l;
    // Holds the addresses of h and l, so a TDataSets must stay where it was built; moving it would
    // leave these pointers on the old object.
    QList<TCDSOptions *> used;

    // The two arguments steer what is left out: an empty VAT number drops the buyer's VAT node,
    // and paid = 1 leaves a single note.
    TDataSets(const QString &vat, int paid)
    {
        for (const char *n : {"DocNo", "Contragent", "VATNo"})
            header->AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 40);
        header->AddFieldDef(QStringLiteral("DocDate"), TFieldType::ftDateTime);
        header->AddFieldDef(QStringLiteral("Total"), TFieldType::ftFloat);
        header->AddFieldDef(QStringLiteral("Paid"), TFieldType::ftInteger);
        header->CreateDataSet();
        header->Append();
        header->FieldByName("DocNo")->SetAsString(QStringLiteral("0000000042"));
        header->FieldByName("Contragent")->SetAsString(QStringLiteral("Демо ООД"));
        header->FieldByName("VATNo")->SetAsString(vat);
        header->FieldByName("DocDate")->SetAsDateTime(EncodeDate(2024, 3, 14));
        // Deliberately checkable as a copied field: the rows below come to 2 × 1.2 + 1.5 × 2.35 +
        // 3 × 0.8 = 8.325, so a total computed from them would not match the expected 12.50.
        header->FieldByName("Total")->SetAsFloat(12.5);
        header->FieldByName("Paid")->SetAsInteger(paid);
        header->Post();
        lines->AddFieldDef(QStringLiteral("Item"), TFieldType::ftWideString, 40);
        lines->AddFieldDef(QStringLiteral("Quantity"), TFieldType::ftFloat);
        lines->AddFieldDef(QStringLiteral("Price"), TFieldType::ftFloat);
        lines->CreateDataSet();
        const struct {
            const char *item;
            double qty, price;
        } rows[] = {{"Хляб", 2, 1.2}, {"Мляко", 1.5, 2.35}, {"Вода", 3, 0.8}};
        // After the last Post the dataset stands on its last row, yet the loops are expected to
        // start with the first, so the provider has to move there itself.
        for (const auto &r : rows) {
            lines->Append();
            lines->FieldByName("Item")->SetAsString(QString::fromUtf8(r.item));
            lines->FieldByName("Quantity")->SetAsFloat(r.qty);
            lines->FieldByName("Price")->SetAsFloat(r.price);
            lines->Post();
        }
        // The options only borrow the datasets; the unique pointers above keep owning them.
        h.CDS = header.get();
        l.CDS = lines.get();
        // The order is part of the contract with the mappings: swapping the two would send dsIndex
        // 0 to the lines.
        used = {&h, &l};
    }
};

// Reads one column of the mapping with Id 1. The value may arrive wrapped in nested arrays, so the
// first element is taken until something other than an array is left; an empty array ends the loop
// as well.
QString mapping(TrdmCorvanClient *server, const char *column)
{
    Variant v;
    // A list of conditions holding a single one: field, operator, value and an empty fourth
    // element.
    const Variant filter = VarArrayOf({VarArrayOf(
        {Variant(QStringLiteral("S_XMLMappings.Id")), Variant(QStringLiteral("=")), Variant(1), Variant(QString())})});
    EXPECT_EQ(server->RequestValue(0, QStringLiteral("S_XMLMappings"), QString::fromLatin1(column), filter, v, false),
              1);
    while (VarIsArray(v) && v.Count() > 0) v = v[v.LowBound()];
    return VarToStr(v);
}

// Joins the section's lines into one text, so a test can look for a whole Key=value pair with
// contains().
QString section(const QString &name)
{
    TStringList l;
    GetSectionFromIni(CorvanClientINIFileName, name, l);
    QStringList lines;
    for (int i = 0; i < l.Count(); ++i) lines << l.Strings(i);
    return lines.join(QLatin1Char('\n'));
}
}   // namespace

class eDocumentTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("edocuments"));
        // A fatal failure inside SetUpScreens only leaves that function, so without this check
        // login() would run on a half-built fixture.
        if (HasFatalFailure()) return;
        login();
    }
    TBSeDocument provider{nullptr};
};

TEST_F(eDocumentTest, TheDemoMappingMakesAnInvoiceOfTheDocumentWithoutItsPrefixedNodes)
{
    const QString tmpl = mapping(dm->GetServerMethods(), "XMLTemplate");
    const QString schema = mapping(dm->GetServerMethods(), "XMLSchema");
    ASSERT_FALSE(tmpl.isEmpty());
    TDataSets data(QString(), 1);
    // Starts with a leftover text to show that the call replaces the result and doesn't append to
    // it.
    QString result = QStringLiteral("old");
    // False comes back although the document is made, so the tests judge success by the result and
    // the log, not by this value.
    EXPECT_FALSE(provider.GetResultXML(schema, tmpl, result, data.used));
    // Number formats show in the rows: quantity 1.5 becomes 1.500 and price 1.2 becomes 1.20. BGN
    // is in neither dataset, so it comes from the template or the mapping.
    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<Invoice version=\"2\">\n"
                                            "  <Number>0000000042</Number>\n"
                                            "  <IssueDate>2024-03-14</IssueDate>\n"
                                            "  <Currency>BGN</Currency>\n"
                                            "  <Buyer>\n"
                                            "    <Name>Демо ООД</Name>\n"
                                            "  </Buyer>\n"
                                            "  <Lines>\n"
                                            "    <Line>\n      <Item>Хляб</Item>\n      <Quantity>2.000</Quantity>\n   "
                                            "   <Price>1.20</Price>\n    </Line>\n"
                                            "    <Line>\n      <Item>Мляко</Item>\n      <Quantity>1.500</Quantity>\n  "
                                            "    <Price>2.35</Price>\n    </Line>\n"
                                            "    <Line>\n      <Item>Вода</Item>\n      <Quantity>3.000</Quantity>\n   "
                                            "   <Price>0.80</Price>\n    </Line>\n"
                                            "  </Lines>\n"
                                            "  <Notes>\n"
                                            "    <Note>Плащане в брой</Note>\n"
                                            "  </Notes>\n"
                                            "  <Total>12.50</Total>\n"
                                            "</Invoice>\n");
    // Compared as std::string so that a failure prints readable UTF-8 text.
    EXPECT_EQ(result.toStdString(), expected.toStdString());

    // A buyer with a VAT number keeps it; an unpaid document keeps its second note.
    TDataSets other(QStringLiteral("BG123456789"), 0);
    // Uses the same provider and result again, so nothing of the first document may carry over
    // into the second.
    provider.GetResultXML(schema, tmpl, result, other.used);
    EXPECT_TRUE(result.contains(QStringLiteral("<VATNumber>BG123456789</VATNumber>"))) << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("<Note>Неплатена</Note>"))) << result.toStdString();
    EXPECT_FALSE(result.contains(QStringLiteral("Signature")));
    // Leaving nodes out is normal work and must not be logged.
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// A template nested 5,000 levels deep: no document, and the user reads why in a box (no stack overflow), as the log
// does; 200 levels are filled.
TEST_F(eDocumentTest, ATemplateNestedTooDeepEndsWithAMessage)
{
    TDataSets data(QString(), 1);
    // One depth below the limit of 256 and one far beyond it.
    for (const int levels : {200, 5000}) {
        SCOPED_TRACE(levels);
        logged.clear();
        QString tmpl;
        // Opening tags, one letter, then as many closing tags: well-formed XML at either depth, so
        // only the nesting can be the reason for a refusal.
        for (int i = 0; i < levels; ++i) tmpl += QStringLiteral("<L>");
        tmpl += QStringLiteral("x");
        for (int i = 0; i < levels; ++i) tmpl += QStringLiteral("</L>");
        QString result;
        if (levels > 256)
            ui.ExpectMessage(mrOk, QStringLiteral("Шаблонът на е-документа е вложен на повече от 256 нива"));
        // The mapping has no rules, so the elements are copied as they stand.
        provider.GetResultXML(QStringLiteral("<M/>"), tmpl, result, data.used);
        EXPECT_EQ(ui.PendingExpectations(), 0) << "the box was shown";
        if (levels == 200) {
            // The letter in the innermost element matters: an empty one would be written as <L/>
            // and the count would be 199.
            EXPECT_EQ(result.count(QStringLiteral("<L>")), 200);
            EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
        } else {
            EXPECT_TRUE(result.isEmpty());
            EXPECT_TRUE(logged.join('\n').contains(QStringLiteral("вложен на повече от 256 нива")))
                << logged.join('\n').toStdString();
        }
    }
}

TEST_F(eDocumentTest, TheMappingRulesCaseByCase)
{
    TDataSets data(QString(), 1);
    // A rule's name is the element's path joined by underscores, so R_A is A inside R. Nodes
    // without a rule are copied, as B is in the third case, whereas an empty rule such as R_B in
    // the second clears the text.
    const struct {
        const char *what;
        const char *tmpl;
        const char *schema;
        // Written without the XML declaration and without white space between tags; the result is
        // brought to that form before comparing.
        const char *expected;
    } cases[] = {
        {"a decimal with its format; an empty element stays empty", "<R><A>x</A><B/></R>",
         "<M><R_A><dsIndex>0</dsIndex><Field>Total</Field><FieldType>Decimal</FieldType><TypeFormat>0.00</TypeFormat>"
         "</R_A><R_B><dsIndex>0</dsIndex><Field>Total</Field></R_B></M>",
         "<R><A>12.50</A><B/></R>"},
        {"a plain value; no dataset and no default leaves no text", "<R><A>x</A><B>y</B></R>",
         "<M><R_A><dsIndex>0</dsIndex><Field>DocNo</Field></R_A><R_B/></M>", "<R><A>0000000042</A><B/></R>"},
        {"skipped always", "<R><A>x</A><B>y</B></R>", "<M><R_A><Skip>1</Skip></R_A></M>", "<R><B>y</B></R>"},
        {"skipped when empty", "<R><A>x</A></R>",
         "<M><R_A><Skip>1</Skip><SkipIfEmpty>1</SkipIfEmpty><dsIndex>0</dsIndex><Field>VATNo</Field></R_A></M>",
         "<R/>"},
        {"a loop over three rows", "<R><L><I>x</I></L></R>",
         "<M><R_L><Loop>1</Loop></R_L><R_L_I><dsIndex>1</dsIndex><Field>Item</Field></R_L_I></M>",
         "<R><L><I>Хляб</I><I>Мляко</I><I>Вода</I></L></R>"},
        {"siblings numbered", "<R><S><N>a</N><N>b</N><N>c</N></S></R>",
         "<M><R_S><Index>1</Index></R_S><R_S_N><DefVal>1</DefVal></R_S_N><R_S_N_2><DefVal>2</DefVal></R_S_N_2>"
         "<R_S_N_3><DefVal>3</DefVal></R_S_N_3></M>",
         "<R><S><N>1</N><N>2</N><N>3</N></S></R>"},
        {"a prefixed node and all below it", "<R><x:S xmlns:x=\"urn:x\"><A>1</A></x:S><B>2</B></R>", "<M/>",
         "<R><B>2</B></R>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString result;
        provider.GetResultXML(QString::fromUtf8(c.schema), QString::fromUtf8(c.tmpl), result, data.used);
        QString compact = result;
        compact.remove(QLatin1Char('\n'));
        // Touches only white space standing between two tags, so spaces inside a value would still
        // show up as a difference.
        compact.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
        compact.remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        EXPECT_EQ(compact.toStdString(), std::string(c.expected));
    }
    // Attributes: kept, dropped, filled (their order is the document's own).
    QString result;
    // Attribute rules start with ATTR_ and then follow the same path naming. a has no rule and
    // stays, b is skipped, c takes Paid and d its default, which leaves three of the four.
    provider.GetResultXML(QStringLiteral("<M><ATTR_R_b><Skip>1</Skip></ATTR_R_b><ATTR_R_c><dsIndex>0</dsIndex>"
                                         "<Field>Paid</Field></ATTR_R_c><ATTR_R_d><DefVal>v</DefVal></ATTR_R_d></M>"),
                          QStringLiteral("<R a=\"1\" b=\"2\" c=\"3\" d=\"4\"/>"), result, data.used);
    // Parsed rather than compared as text, because the order of the attributes is not fixed.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(result)) << result.toStdString();
    const QDomElement r = doc.documentElement();
    EXPECT_EQ(r.attributes().count(), 3);
    EXPECT_EQ(r.attribute(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_FALSE(r.hasAttribute(QStringLiteral("b")));
    // The template had 3 here; the 1 is the document's Paid value.
    EXPECT_EQ(r.attribute(QStringLiteral("c")), QStringLiteral("1"));
    EXPECT_EQ(r.attribute(QStringLiteral("d")), QStringLiteral("v"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(eDocumentTest, BadTemplatesAndMappingsLeaveTheResultEmptyAndLogged)
{
    TDataSets data(QString(), 1);
    const struct {
        const char *what;
        const char *tmpl;
        const char *schema;
        // True expects both one log entry and one box; an empty template or mapping ends quietly
        // with neither.
        bool logs;
        const char *says;   // the box the user reads
    } cases[] = {
        {"empty schema", "<R/>", "", false, ""},
        {"empty template", "", "<M/>", false, ""},
        {"a template that is not XML", "<R><A></R>", "<M/>", true, "Шаблонът на е-документа не е XML текст"},
        {"a mapping that is not XML", "<R/>", "<M>", true, "Съответствието на е-документа не е XML текст"},
        {"a mapping naming a missing dataset", "<R><A>x</A></R>",
         "<M><R_A><dsIndex>5</dsIndex><Field>X</Field></R_A></M>", true, "набор от данни 5, а екранът има 2"},
        {"a field the dataset lacks", "<R><A>x</A></R>", "<M><R_A><dsIndex>0</dsIndex><Field>Nope</Field></R_A></M>",
         true, "поле \"Nope\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        // The old text has to be gone even when the call fails, so that a caller can't take an
        // earlier document for the new one.
        QString result = QStringLiteral("old");
        if (c.logs) ui.ExpectMessage(mrOk, QString::fromUtf8(c.says));
        provider.GetResultXML(QString::fromUtf8(c.schema), QString::fromUtf8(c.tmpl), result, data.used);
        EXPECT_EQ(ui.PendingExpectations(), 0) << "the box was shown";
        EXPECT_TRUE(result.isEmpty()) << result.toStdString();
        // Exactly one entry: a failure must not be logged again on its way out.
        EXPECT_EQ(logged.size(), c.logs ? 1 : 0) << logged.join('\n').toStdString();
    }
    // With both strings empty the export still has to return true.
    EXPECT_TRUE(provider.ExportEDoc(QString(), QString(), data.used));
}

TEST_F(eDocumentTest, TheFactoryMakesARegisteredProviderAndDoConfigOpensItsSettings)
{
    // The order of the rows counts: the last one leaves a TBSeDocument in dm->eDocumentProvider,
    // and the settings part below works on it. TfeDocBankServiceSettings is an existing class but
    // a screen, so the factory must turn it down.
    const struct {
        const char *cls;
        bool made;
    } cases[] = {{"", false},
                 {"TNoSuchProvider", false},
                 {"TfeDocBankServiceSettings", false},
                 {"TSEPeDocument", true},
                 {"TBSeDocument", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        // Only compared, and only when nothing was made: a refused name must leave the former
        // provider in place.
        TComponent *before = dm->eDocumentProvider;
        EXPECT_EQ(CreateeDocumentObject(QString::fromLatin1(c.cls), {}), c.made);
        if (c.made)
            EXPECT_EQ(dm->eDocumentProvider->ClassName(), QString::fromLatin1(c.cls));
        else
            EXPECT_EQ(dm->eDocumentProvider, before);
    }
    // The bank-service provider's settings: FTP with a stored port of 0 shows 21; a local folder saved with its
    // separator.
    LocalData.eDocClassProvider = QStringLiteral("TBSeDocument");
    {
        // The inner block closes the file, which writes it out before DoConfig reads the settings.
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        // The user name is stored encoded, in the form the screen is expected to decode; the check
        // on edFtpUserName below looks for the plain word.
        ini.write(QStringLiteral("[TBSeDocument]\nLocation=1\nAddress=10.1.1.1/in\nUserName=%1\nPort=0\n")
                      .arg(StrEncode(QStringLiteral("банка"), c_FormatMIME64Ini))
                      .toUtf8());
    }
    Supports<ieDocumentIntf>(dm->eDocumentProvider)->DoConfig(nullptr);
    // DoConfig returns while its screen is still open, so the test can find it and work its
    // controls.
    auto *f = FindOpenScreen<TfeDocBankServiceSettings>();
    ASSERT_NE(f, nullptr) << logged.join('\n').toStdString();
    EXPECT_EQ(f->Caption(), QStringLiteral("Настройки"));
    // Location=1 selects the second option, which shows the FTP panel; index 0, set further down,
    // shows the local folder's.
    EXPECT_EQ(f->rgOption->ItemIndex(), 1);
    EXPECT_TRUE(f->pFTP->Visible());
    EXPECT_EQ(f->edPort->Value(), 21);
    EXPECT_EQ(f->edFtpUserName->Text(), QStringLiteral("банка"));
    f->rgOption->SetItemIndex(0);
    EXPECT_TRUE(f->pLocalDirectory->Visible());
    // Typed without a closing slash, which saving has to add.
    f->edtLocalDir->SetText(QStringLiteral("/srv/invoices"));
    f->btnOkLocal->Click();
    // Lets the pending messages of the closing screen run before looking for it; f must not be
    // used from here on.
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfeDocBankServiceSettings>(), nullptr);
    const QString saved = section(QStringLiteral("TBSeDocument"));
    // The file held Location=1 before, so this shows that the option changed on the screen was
    // written back.
    EXPECT_TRUE(saved.contains(QStringLiteral("Location=0"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("LocalDirectory=/srv/invoices/"))) << saved.toStdString();
}

}   // namespace eDocumentTestUnit
