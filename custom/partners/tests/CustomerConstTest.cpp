// The customer edition's constant data: the supplier's order-file templates (field counts, record lengths, record
// identifiers and types, the record-count mark and the source columns), the order status codes with their
// name=value lists, and the contragent screen's map page.
#include "custom/partners/uTarvessaConst.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

namespace CustomerConstTestUnit {

// Runs the same checks on the header and line templates of both formats. A changed field, width or
// source in a template has to be matched in its row of the cases table.
TEST(CustomerConst, TheOrderFileTemplatesHaveTheSuppliersRecordLayouts)
{
    // Sources lists the fields filled from data as name=source pairs in template order. The
    // comparison is exact, so the names must be spelled as in the template: the two line layouts
    // differ in ln_OrderedProductNumber and ln_OrderedProducNumber.
    const struct {
        TOmbraxExportFormat Format;
        bool Line;
        int Fields, Length;
        const char *Identifier, *Type, *Sources;
    } cases[] = {
        {TOmbraxExportFormat::efPO2, false, 19, 101, "PO2", "01",
         "CustomerOrderNumber=DocumentNo,DateOfOrder=DocumentDate,SupplierCode=Contr_Code"},
        {TOmbraxExportFormat::efPO2, true, 10, 113, "PO2", "81",
         "ln_CustomerOrderNumber=DocumentNo,ln_OrderedProductNumber=CatalogNo,ln_QuantityOrdered=Quantity"},
        {TOmbraxExportFormat::efPO3, false, 12, 132, "PO3", "01",
         "CustomerOrderNumber=DocumentNo,OrderType=DocumentDate"},
        {TOmbraxExportFormat::efPO3, true, 12, 132, "PO3", "81",
         "ln_CustomerOrderNumber=DocumentNo,ln_OrderedProducNumber=CatalogNo,ln_QuantityOrdered=Quantity"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Identifier) + (c.Line ? " line" : " header"));
        // The sample number has nine characters and so fills the third field exactly, whose width
        // is checked as 9 below.
        const QList<TOmbraxField> t = OmbraxTemplate(c.Format, c.Line, QStringLiteral("123456789"));
        EXPECT_EQ(t.size(), c.Fields);
        EXPECT_EQ(OmbraxRecordLength(t), c.Length);
        // ASSERT ends the test here when a template is too short; the size check above only
        // reports, and t[0] to t[2] would then be read out of range.
        ASSERT_GE(t.size(), 3);
        EXPECT_EQ(t[0].Fixed, QString::fromLatin1(c.Identifier));
        EXPECT_EQ(t[0].Width, 3);
        EXPECT_EQ(t[1].Fixed, QString::fromLatin1(c.Type));
        EXPECT_EQ(t[2].Fixed, QStringLiteral("123456789"));
        EXPECT_EQ(t[2].Width, 9);
        QStringList sources, counts;
        QSet<QString> names;
        for (const TOmbraxField &f : t) {
            names.insert(f.Name);
            if (!f.Source.isEmpty()) sources << f.Name + u'=' + f.Source;
            if (f.Fixed == kOmbraxRecordCount) counts << f.Name;
            // A field takes its content from a fixed text or from a source, not from both. Having
            // neither is allowed.
            EXPECT_TRUE(f.Fixed.isEmpty() || f.Source.isEmpty()) << f.Name.toStdString();
            // A fixed text must fit its field. The record-count mark is exempt, because it stands
            // for a number and its own length says nothing about the field.
            EXPECT_TRUE(f.Fixed.size() <= f.Width || f.Fixed == kOmbraxRecordCount) << f.Name.toStdString();
        }
        // The set drops duplicates, so equal sizes mean that no field name occurs twice in a
        // template.
        EXPECT_EQ(names.size(), t.size());
        EXPECT_EQ(sources.join(u','), QString::fromLatin1(c.Sources));
        // A header must hold the record count exactly once, in NumberOfRecords; a line must not
        // hold it at all.
        EXPECT_EQ(counts, c.Line ? QStringList() : QStringList{QStringLiteral("NumberOfRecords")});
    }
}

// Checks that the code table and its two name=value lists run in parallel: index i is the same
// status in each, with the same name in both languages.
TEST(CustomerConst, TheStatusCodesMakeOneNamePerCodeAndSubCode)
{
    const QList<TOmbraxStatus> &codes = OmbraxStatusCodes();
    EXPECT_EQ(codes.size(), 55);
    const QStringList bg = OmbraxStatusList(true), en = OmbraxStatusList(false);
    ASSERT_EQ(bg.size(), 55);
    QSet<QString> names;
    int withBulgarian = 0;
    for (int i = 0; i < en.size(); ++i) {
        const QString name = en[i].section(u'=', 0, 0);
        EXPECT_EQ(bg[i].section(u'=', 0, 0), name);
        // The English text is required for each code. Section 1 onwards is everything after the
        // first equals sign, so a text may itself contain one.
        EXPECT_FALSE(en[i].section(u'=', 1).isEmpty()) << name.toStdString();
        names.insert(name);
        if (!codes[i].Bulgarian.isEmpty()) ++withBulgarian;
    }
    EXPECT_EQ(names.size(), 55);
    // A Bulgarian text is optional: 12 of the 55 codes have one, and the others leave nothing
    // after the equals sign, as ErrCode_57_11 shows below.
    EXPECT_EQ(withBulgarian, 12);
    EXPECT_TRUE(bg.contains(QStringLiteral("ErrCode_01_=Неизвестен номер на стока!")));
    EXPECT_TRUE(bg.contains(QStringLiteral("ErrCode_52_ER=Отказано к-во, поради ограничения!")));
    EXPECT_TRUE(bg.contains(QStringLiteral("ErrCode_12_=Отказан от персонала")));
    EXPECT_TRUE(bg.contains(QStringLiteral("ErrCode_57_11=")));
    // A code without a sub-code keeps its closing underscore, so ErrCode_57_ and ErrCode_57_11 are
    // two different names.
    for (const char *n : {"ErrCode_53_MH", "ErrCode_57_", "ErrCode_60_BQ", "ErrCode_90_", "ErrCode_22_"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
}

TEST(CustomerConst, TheMapPageHoldsItsElementsAndFunctionsOnTabSeparatedLines)
{
    const QString &page = ContragentMapPage();
    // Tabs take the place of line breaks, so the whole page is a single line; the count below
    // makes sure the separators are really there.
    EXPECT_FALSE(page.contains(u'\n'));
    EXPECT_GT(page.count(u'\t'), 20);
    for (QChar c : page) EXPECT_LT(c.unicode(), 128);   // Windows-1251 holds it as it stands
    // These are exact, case-sensitive fragments, so even a changed space in the page fails the
    // test. The callback in the script address must name the page's own initMap function, which is
    // why both are listed.
    for (const char *part :
         {"<title>Simple Map</title>", "id=\"map\"", "id=\"LatValue\"", "id=\"LngValue\"", "function initMap()",
          "function codeAddress(a)", "function PutMarker(Lat, Lang, Msg)", "lat: 42.6977082, lng: 23.321867500000053",
          "zoom: 8", "callback=initMap",
          "Geocode was not successful for the following reason: ", "title: Msg + ' (' + Lat + ',' + Lang + ')'"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(part))) << part;
}

}   // namespace CustomerConstTestUnit
