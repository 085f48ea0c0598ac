/*
 * Checks how a print form written as JSON becomes a TReportDefinition, and how its faults are
 * reported. One complete good form is the base; the tests copy it, change one spot through edit()
 * and compare the message with the place that was changed. Small in-memory datasets stand in for
 * the data views, so a form can also be checked against the fields it reads. Load, Check and
 * Validate are called directly, and the last test runs the separate corvan-formcheck program on
 * files written to a scratch folder.
 */
#include "platform/report/ReportDefinition.h"

#include "FormTestData.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace ReportDefinitionTestUnit {

// Builds a real picture in memory, because loading a form also reads its images and refuses bytes
// that are not one. The buffer writes straight into the byte array, which is then encoded for use
// inside JSON.
QString pngBase64()
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// A good form: an invoice with a master title, a detail list, a summary and a page footer.
QJsonObject goodForm()
{
    // The tests address bands and elements by position: 0 title, 1 group header, 2 detail, 3 group
    // footer, 4 summary, 5 page footer. Inserting or reordering anything here shifts both the
    // edit() indexes and the band numbers in the expected messages. The single %1 takes the logo's
    // Base64 text, so another %1 in the form would be replaced as well.
    const QByteArray text = QStringLiteral(R"({"format": "corvan-print-form", "version": 1, "name": "Invoice",
      "reports": [{"name": "Main", "description": "dscMaster;cdsMaster ## dscDetail;cdsDetail ## dscVat;;210",
        "page": {"size": "A4", "orientation": "portrait", "margins": [15, 10, 15, 10]},
        "bands": [
          {"kind": "title", "height": 30, "view": "dscMaster", "elements": [
            {"kind": "text", "name": "Caption", "x": 0, "y": 0, "width": 100, "height": 8, "text": "Фактура",
             "font": {"size": 16, "bold": true}, "align": "center", "color": "#202020"},
            {"kind": "data", "name": "DocDate", "x": 100, "y": 0, "width": 50, "height": 8, "field": "DocDate", "format": "dd.mm.yyyy"},
            {"kind": "image", "name": "Logo", "x": 150, "y": 0, "width": 30, "height": 20, "data": "%1"},
            {"kind": "barcode", "name": "DocCode", "x": 0, "y": 10, "width": 60, "height": 18, "symbology": "qr", "field": "DocNo"}]},
          {"kind": "groupHeader", "groupField": "Group", "height": 8, "elements": [
            {"kind": "data", "name": "GroupName", "x": 0, "y": 0, "width": 80, "height": 6, "field": "Group"}]},
          {"kind": "detail", "view": "dscDetail", "height": 6, "elements": [
            {"kind": "data", "name": "Item", "x": 0, "y": 0, "width": 100, "height": 6, "field": "Name"},
            {"kind": "data", "name": "Price", "x": 120, "y": 0, "width": 60, "height": 6, "field": "Price", "format": "#,##0.00"},
            {"kind": "rect", "x": 0, "y": 0, "width": 180, "height": 6, "lineWidth": 0.3, "fillColor": "#f0f0f0"}]},
          {"kind": "groupFooter", "groupField": "Group", "height": 8, "elements": [
            {"kind": "data", "name": "GroupSum", "x": 120, "y": 0, "width": 60, "height": 6, "expr": "sum", "field": "Price", "scope": "group", "format": "#,##0.00"}]},
          {"kind": "summary", "height": 20, "elements": [
            {"kind": "line", "x": 0, "y": 0, "width": 180, "height": 0, "lineWidth": 1},
            {"kind": "data", "name": "Total", "x": 120, "y": 2, "width": 60, "height": 6, "expr": "sum", "field": "Price", "format": "#,##0.00"},
            {"kind": "data", "name": "Words", "x": 0, "y": 10, "width": 180, "height": 6, "param": "SPELLNUMBER", "wordWrap": true}]},
          {"kind": "pageFooter", "height": 8, "elements": [
            {"kind": "data", "name": "PageNo", "x": 140, "y": 0, "width": 40, "height": 6, "expr": "page"},
            {"kind": "data", "name": "Printed", "x": 0, "y": 0, "width": 60, "height": 6, "expr": "date", "format": "dd.mm.yyyy hh:nn"}]}
        ]}]})")
                                .arg(pngBase64())
                                .toUtf8();
    // A slip in the text above does not raise an error here: Qt returns a null document for it,
    // whose object is empty, and the tests then fail with missing properties.
    return QJsonDocument::fromJson(text).object();
}

// Edits a path of the form: reports[0].bands[b].elements[e].
QJsonObject edit(QJsonObject form, int band, int element, const std::function<void(QJsonObject &)> &change)
{
    // Reading from a Qt JSON container yields copies, so a change inside an element reaches the
    // form only if every level is stored back on the way out: element, elements, band, bands,
    // report, reports. The form itself comes in by value, so the caller's object keeps its content
    // and can serve as the base for further cases.
    QJsonArray reps = form[QStringLiteral("reports")].toArray();
    QJsonObject rep = reps[0].toObject();
    // A negative band hands the report object to the change, and a negative element hands it the
    // band, so one helper covers all three levels.
    if (band < 0) {
        change(rep);
    } else {
        QJsonArray bands = rep[QStringLiteral("bands")].toArray();
        QJsonObject b = bands[band].toObject();
        if (element < 0) {
            change(b);
        } else {
            QJsonArray els = b[QStringLiteral("elements")].toArray();
            QJsonObject e = els[element].toObject();
            change(e);
            els[element] = e;
            b[QStringLiteral("elements")] = els;
        }
        bands[band] = b;
        rep[QStringLiteral("bands")] = bands;
    }
    reps[0] = rep;
    form[QStringLiteral("reports")] = reps;
    return form;
}

QByteArray bytes(const QJsonObject &o)
{
    return QJsonDocument(o).toJson();
}

std::unique_ptr<TClientDataSet> masterSet()
{
    // One record with the two fields the title band reads. DocDate has to be a date type because
    // the form gives it a date mask.
    return MakeFormDataSet(
        QStringLiteral("cdsMaster"),
        {{QStringLiteral("DocNo"), TFieldType::ftWideString, 20}, {QStringLiteral("DocDate"), TFieldType::ftDateTime}},
        1, [](TDataSet &d, int) {
            d.FieldByName(QStringLiteral("DocNo"))->SetAsString(QStringLiteral("0000001001"));
            d.FieldByName(QStringLiteral("DocDate"))->SetAsDateTime(EncodeDate(2026, 1, 5));
        });
}

std::unique_ptr<TClientDataSet> detailSet()
{
    // Three records in a single group. The names and types must follow the form: Price is a float
    // so that its number mask is accepted, while Name is a string, which a later test uses to
    // provoke a mismatch.
    return MakeFormDataSet(QStringLiteral("cdsDetail"),
                           {{QStringLiteral("Group"), TFieldType::ftWideString, 10},
                            {QStringLiteral("Name"), TFieldType::ftWideString, 40},
                            {QStringLiteral("Price"), TFieldType::ftFloat}},
                           3, [](TDataSet &d, int i) {
                               d.FieldByName(QStringLiteral("Group"))->SetAsString(QStringLiteral("G"));
                               d.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("n%1").arg(i));
                               d.FieldByName(QStringLiteral("Price"))->SetAsFloat(i + 0.5);
                           });
}

TEST(ReportDefinition, GoodFormLoadsAndChecksCleanAgainstItsDatasets)
{
    TReportDefinition def;
    QString error;
    ASSERT_TRUE(def.Load(bytes(goodForm()), error)) << error.toStdString();
    EXPECT_EQ(def.Name, QStringLiteral("Invoice"));
    ASSERT_EQ(def.Reports.size(), 1u);
    // The description is split at "##", and the part before the first semicolon is the view name,
    // without the blanks around it. The third item has an empty dataset name and a query number,
    // and is listed all the same.
    EXPECT_EQ(def.Reports[0].DescriptionViews(),
              (QStringList{QStringLiteral("dscMaster"), QStringLiteral("dscDetail"), QStringLiteral("dscVat")}));
    EXPECT_EQ(def.Reports[0].Bands.size(), 6u);
    auto master = masterSet();
    auto detail = detailSet();
    TReportData data;
    // The lambda hands out plain pointers while the unique_ptrs keep ownership, so both sets must
    // live as long as data is used. dscVat resolves to null, yet the check below expects no fault:
    // the form lists that view, but no band or element reads from it.
    data.Resolve = [&](const QString &v) -> TDataSet * {
        return v == QLatin1String("dscMaster") ? master.get()
                                               : (v == QLatin1String("dscDetail") ? detail.get() : nullptr);
    };
    EXPECT_EQ(def.Validate(&data), QStringList());

    // A JPEG picture is read as well as a PNG one.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "JPG"));
    // Band 0, element 2 is the logo; its data is swapped while the rest of the form stays good.
    const QJsonObject withJpeg = edit(
        goodForm(), 0, 2, [&](QJsonObject &o) { o[QStringLiteral("data")] = QString::fromLatin1(jpeg.toBase64()); });
    ASSERT_TRUE(def.Load(bytes(withJpeg), error)) << error.toStdString();
    // The element keeps the decoded file bytes just as they were embedded, not a re-encoded
    // picture.
    EXPECT_EQ(def.Reports[0].Bands[0].Elements[2].Image, jpeg);
}

// One broken form: a label for the trace, the bytes to load and the beginning of the message
// expected for it.
struct BadCase {
    const char *Label;
    QByteArray Bytes;
    const char *Expected;   // the first fault, whole or its start
};

TEST(ReportDefinition, EveryFaultOfABadFormIsNamedWithItsPlace)
{
    const QJsonObject good = goodForm();
    // Makes a change for edit() that sets one property. The inner lambda captures by value because
    // it runs after this call has returned, when references to the parameters would dangle; the
    // key is a string literal, so keeping its pointer is enough.
    auto set = [](const char *key, const QJsonValue &v) {
        return [key, v](QJsonObject &o) { o[QLatin1String(key)] = v; };
    };
    QJsonObject noFormat = good;
    noFormat.remove(QStringLiteral("format"));
    QJsonObject secondDetail = good;
    {
        QJsonArray reps = secondDetail[QStringLiteral("reports")].toArray();
        QJsonObject rep = reps[0].toObject();
        QJsonArray bands = rep[QStringLiteral("bands")].toArray();
        // The copy of the detail band goes to the end, after the page footer, so the message names
        // band #7 and not the original at #3.
        bands.append(bands[2]);
        rep[QStringLiteral("bands")] = bands;
        reps[0] = rep;
        secondDetail[QStringLiteral("reports")] = reps;
    }
    // Messages count bands from 1 while edit() counts from 0, so edit(good, 2, 1, ...) is reported
    // as band #3, element Price. A document that yields no name is called by the fallback name,
    // "bad". Two cases rest on sums: x = 150 plus a width of 60 ends at 210 mm, the full width of
    // an A4 sheet before margins, and a band of 290 mm leaves 7 of the sheet's 297, less than the
    // margins take.
    const std::vector<BadCase> cases = {
        {"not JSON", "{\"format\": ", "form bad: not a JSON document: "},
        {"not an object", "[1, 2]", "form bad: not a print form (the document must be a JSON object)"},
        {"no format", bytes(noFormat), "form Invoice: missing required property \"format\""},
        {"no reports", bytes(QJsonObject{{"format", "corvan-print-form"}, {"version", 1}, {"name", "Empty"}}),
         "form Empty: missing required property \"reports\""},
        {"unknown band kind", bytes(edit(good, 4, -1, set("kind", "footer"))),
         "form Invoice: report Main, band #5 footer: unknown band kind \"footer\""},
        {"unknown element kind", bytes(edit(good, 2, 0, set("kind", "circle"))),
         "form Invoice: report Main, band #3 detail, element Item: unknown element kind \"circle\""},
        {"unknown property", bytes(edit(good, 2, 1, set("widht", 4))),
         "form Invoice: report Main, band #3 detail, element Price: unknown property \"widht\""},
        {"missing text", bytes(edit(good, 0, 0, [](QJsonObject &o) { o.remove(QStringLiteral("text")); })),
         "form Invoice: report Main, band #1 title, element Caption: missing required property \"text\""},
        {"missing height", bytes(edit(good, 2, -1, [](QJsonObject &o) { o.remove(QStringLiteral("height")); })),
         "form Invoice: report Main, band #3 detail: missing required property \"height\""},
        {"unknown format", bytes(edit(good, 2, 1, set("format", "#,##0.0x"))),
         "form Invoice: report Main, band #3 detail, element Price: unknown format \"#,##0.0x\""},
        {"unknown expression", bytes(edit(good, 4, 1, set("expr", "avg"))),
         "form Invoice: report Main, band #5 summary, element Total: unknown expression \"avg\""},
        {"image not Base64", bytes(edit(good, 0, 2, set("data", "***"))),
         "form Invoice: report Main, band #1 title, element Logo: the image data is not Base64"},
        {"image unreadable",
         bytes(edit(good, 0, 2, set("data", QString::fromLatin1(QByteArray("not a picture").toBase64())))),
         "form Invoice: report Main, band #1 title, element Logo: the image cannot be read"},
        {"view not listed", bytes(edit(good, 2, 0, set("view", "dscStock"))),
         "form Invoice: report Main, band #3 detail, element Item: the data view \"dscStock\" is neither"},
        {"footer without header", bytes(edit(good, 3, -1, set("groupField", "Other"))),
         "form Invoice: report Main, band #4 groupFooter(Other): no group header groups by \"Other\""},
        {"outside its band", bytes(edit(good, 2, 1, set("x", 150))),
         "form Invoice: report Main, band #3 detail, element Price: the element (150, 0, 60 x 6 mm) lies outside"},
        {"band too tall", bytes(edit(good, 4, -1, set("height", 290))),
         "form Invoice: report Main, band #5 summary: the band (290 mm) is taller than the room a page has for it"},
        {"bad static code",
         bytes(edit(good, 0, 3,
                    [](QJsonObject &o) {
                        // The field is replaced by a fixed text, which is known when the form is
                        // loaded and can therefore be tried against the symbology at once. The
                        // last of its 12 characters is a letter, which EAN-13 cannot hold.
                        o.remove(QStringLiteral("field"));
                        o[QStringLiteral("symbology")] = QStringLiteral("ean13");
                        o[QStringLiteral("text")] = QStringLiteral("12345678901X");
                    })),
         "form Invoice: report Main, band #1 title, element DocCode: the code \"12345678901X\" cannot be printed"},
        {"unknown symbology", bytes(edit(good, 0, 3, set("symbology", "aztec2"))),
         "form Invoice: report Main, band #1 title, element DocCode: unknown symbology \"aztec2\""},
        {"group sum outside a group", bytes(edit(good, 4, 1, set("scope", "group"))),
         "form Invoice: report Main, band #5 summary, element Total: a sum or count over the group belongs in a group "
         "band"},
        {"second detail", bytes(secondDetail), "form Invoice: report Main, band #7 detail: a second detail band"},
        {"wrong colour", bytes(edit(good, 0, 0, set("color", "red"))),
         "form Invoice: report Main, band #1 title, element Caption: property \"color\" is \"red\", not a colour"},
        {"margins", bytes(edit(good, -1, -1, set("page", QJsonObject{{"margins", QJsonArray{1, 2}}}))),
         "form Invoice: report Main, page: \"margins\" must be a list of four lengths"},
        {"query number", bytes(edit(good, -1, -1, set("description", "dscMaster;cdsMaster##dscVat;;abc"))),
         "form Invoice: report Main: description item \"dscVat;;abc\": the query number \"abc\" is not a number"},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.Label);
        TReportDefinition def;
        // A marker value: if it is still there after the failed Load, the definition was not
        // partly overwritten.
        def.Name = QStringLiteral("untouched");
        QString error;
        EXPECT_FALSE(def.Load(c.Bytes, error, QStringLiteral("bad")));
        // Compares only the beginning, because a message may run on, for example with the JSON
        // parser's own words, and further faults may follow it.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.Expected))) << error.toStdString();
        EXPECT_EQ(def.Name, QStringLiteral("untouched")) << "a refused form leaves the definition as it was";
        // Load and the static Check must agree completely: the error text is the whole list of
        // faults, one to a line, not just the first.
        EXPECT_EQ(TReportDefinition::Check(c.Bytes, QStringLiteral("bad")).join(QLatin1Char('\n')), error);
    }
}

TEST(ReportDefinition, CheckAgainstDatasetsNamesMissingViewsAndFieldsAndMismatchedFormats)
{
    auto master = masterSet();
    auto detail = detailSet();
    TReportData data;
    data.Resolve = [&](const QString &v) -> TDataSet * {
        // The master view is left unresolved on purpose, although the title band and some of its
        // elements read from it.
        return v == QLatin1String("dscDetail") ? detail.get() : nullptr;
    };
    QJsonObject form =
        edit(goodForm(), 2, 0, [](QJsonObject &o) { o[QStringLiteral("field")] = QStringLiteral("Nope"); });
    // Starts from the form already edited above, so the two faults are in it together and one
    // check has to report both.
    form = edit(form, 2, 1, [](QJsonObject &o) { o[QStringLiteral("field")] = QStringLiteral("Name"); });
    const QStringList faults = TReportDefinition::Check(bytes(form), QString(), &data);
    EXPECT_TRUE(faults.contains(QStringLiteral(
        "form Invoice: report Main, band #1 title: no dataset is connected to the data view \"dscMaster\"")))
        << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.contains(QStringLiteral(
        "form Invoice: report Main, band #3 detail, element Item: the data view \"dscDetail\" has no field \"Nope\"")));
    EXPECT_TRUE(faults.contains(QStringLiteral("form Invoice: report Main, band #3 detail, element Price: the number "
                                               "format \"#,##0.00\" on the field \"Name\", which is not a number")));
    // The master's faults are told once, not once for every element that reads it.
    EXPECT_EQ(faults.filter(QStringLiteral("\"dscMaster\"")).size(), 1);
}

TEST(ReportDefinition, FormatKindsAreToldApart)
{
    // A mask counts as a number or a date only if the whole of it fits. Text in single quotes is
    // literal and does not affect the kind, and semicolons separate sections of a number mask.
    // Mixing both kinds ("dd.mm.yyyy 0"), a stray letter, an unclosed quote or an empty mask gives
    // Unknown.
    const std::pair<const char *, TReportFormatKind> cases[] = {
        {"#,##0.00", TReportFormatKind::Number},
        {"0.000", TReportFormatKind::Number},
        {"#,##0.00' лв.'", TReportFormatKind::Number},
        {"0.00;-0.00;'-'", TReportFormatKind::Number},
        {"dd.mm.yyyy", TReportFormatKind::Date},
        {"dd.mm.yyyy hh:nn:ss", TReportFormatKind::Date},
        {"#,##0.0x", TReportFormatKind::Unknown},
        {"dd.mm.yyyy 0", TReportFormatKind::Unknown},
        {"", TReportFormatKind::Unknown},
        {"'open", TReportFormatKind::Unknown},
        {"qq", TReportFormatKind::Unknown},
    };
    for (const auto &[mask, kind] : cases) EXPECT_EQ(ReportFormatKind(QString::fromUtf8(mask)), kind) << mask;
}

QString formCheckProgram()
{
    // The link /proc/self/exe leads to the running test program, and section(0, -2) drops the last
    // part of its path: /build/bin/tests becomes /build/bin. The checker therefore has to be in
    // the same folder as the tests, and this works only where Linux's /proc is available.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), 0, -2) +
        QStringLiteral("/corvan-formcheck");
}

TEST(ReportDefinition, FormCheckProgramTellsGoodAndBadFiles)
{
    const QString dir = TestScratchFolder(QStringLiteral("report_formcheck"));
    auto write = [&](const QString &name, const QByteArray &b) {
        // The name is appended directly, so the scratch folder has to end with a slash. The file
        // closes when the lambda returns, which puts the bytes on disk before the checker is
        // started.
        QFile f(dir + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        return dir + name;
    };
    const QString good = write(QStringLiteral("invoice.json"), bytes(goodForm()));
    QJsonObject bad =
        edit(goodForm(), 2, 1, [](QJsonObject &o) { o[QStringLiteral("format")] = QStringLiteral("0.0q"); });
    // Without a name of its own the form is called after its file, which is why the message below
    // says "form broken" for broken.json.
    bad.remove(QStringLiteral("name"));
    const QString badPath = write(QStringLiteral("broken.json"), bytes(bad));
    auto runCheck = [&](const QStringList &args, QString &out) {
        QProcess p;
        p.start(formCheckProgram(), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        out = QString::fromUtf8(p.readAllStandardOutput());
        // A crash or a kill gives -1, so it cannot be mistaken for one of the exit codes expected
        // below.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QString out;
    EXPECT_EQ(runCheck({good}, out), 0);
    EXPECT_EQ(out, good + QStringLiteral(": ok\n"));
    // One bad file among several is enough for exit code 1, even though the first one is good.
    EXPECT_EQ(runCheck({good, badPath}, out), 1);
    EXPECT_TRUE(out.contains(
        badPath + QStringLiteral(": form broken: report Main, band #3 detail, element Price: unknown format \"0.0q\"")))
        << out.toStdString();
    // A file that cannot be opened has a code of its own, 2, which lets a script tell a wrong path
    // from a faulty form.
    EXPECT_EQ(runCheck({dir + QStringLiteral("missing.json")}, out), 2);
}

}   // namespace ReportDefinitionTestUnit
