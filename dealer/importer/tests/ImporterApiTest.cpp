// The importer's API client against a stand-in of the service on this machine (testkit's local service) that answers
// every operation from the contract's own tables: each answer carries every output, each record every element (or,
// in the second form, every nillable element nil and every plain one left out), and the client must read them back
// into the record types element by element. Each request is taken apart element by element against what the call
// was given: the operation's element and action, the parameters in table order in the service namespace, the
// records' elements in table order in the data-contract namespace, nil where nothing was given.
#include "base/services/SoapService.h"
#include "base/services/tests/ServicesFixture.h"
#include "dealer/importer/VostrelDMSAPI.h"
#include "testkit/LocalHttpService.h"

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <memory>
#include <vector>

using namespace VostrelDMSAPI;

namespace ImporterApiTestUnit {

namespace {

// The two standard namespaces the hand-made answers and the checks share. Requests and answers are
// matched on namespace URI and local name in the parsed checks, so the prefixes used by either
// side do not matter there.
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Both tests of a type name go through the contract's tables: an array type is one with an item
// type, a record type is one listed among the records. A name that is neither, such as "int", is
// treated as a scalar by every helper below.
bool isArray(const QString &type)
{
    return !ImporterArrayItemType(type).isEmpty();
}
bool isRecord(const QString &type)
{
    return ImporterRecordTypes().contains(type);
}

// ---- sample values, by type: the text on the wire and the value the client must hand out ----

struct TSample {
    // Wire is the exact text placed in an answer, Typed the value the client has to make of it.
    // Keeping both lets the reading side be checked without repeating the client's own conversion.
    QString Wire;
    QVariant Typed;
};

// Derives a sample from the running number i, so neighbouring elements get different values and a
// value read into the wrong element tends to show. With i = 1 an int is 32, an unsignedByte 201, a
// boolean false and a decimal "-11.0450". A type name not matched by a branch falls through to the
// text sample, so a misspelt type is not noticed here; the contract test checks the names.
TSample scalar(const QString &type, const QString &name, int i)
{
    if (type == QLatin1String("int")) return {QString::number(i * 37 - 5), i * 37 - 5};
    // The remainder keeps the value within 200 to 255, the upper part of the byte range, however
    // large i grows. A reader that took the byte as signed would give a negative number.
    if (type == QLatin1String("unsignedByte")) return {QString::number(200 + i % 56), 200 + i % 56};
    if (type == QLatin1String("boolean")) return {i % 2 ? QStringLiteral("false") : QStringLiteral("true"), i % 2 == 0};
    if (type == QLatin1String("decimal")) {
        // The decimal stays text on both sides, with its sign and its trailing zero: "-11.0450"
        // must not come back as "-11.045". That is why Typed is the same string and not a number.
        const QString t = QStringLiteral("-%1.0450").arg(i * 11);
        return {t, t};
    }
    // The day is 1 + i % 28, so it stays between 1 and 28 and is a valid December date for any i
    // from zero up. It is padded to two digits: i = 101 gives day 18, i = 28 gives "01". There is
    // no zone suffix, which matches a QDateTime built from a plain date and time.
    if (type == QLatin1String("dateTime"))
        return {QStringLiteral("2026-12-%1T10:20:30").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                QDateTime(QDate(2026, 12, 1 + i % 28), QTime(10, 20, 30))};
    if (type == QLatin1String("base64Binary")) {
        // The length 2 is needed because the first byte is zero: without it the literal would be
        // read as an empty C string. The bytes 00 and FF are followed by the element's name, so
        // binary content that passes through a text conversion on the way would come out changed.
        const QByteArray b = QByteArray("\x00\xff", 2) + name.toUtf8();
        return {QString::fromLatin1(b.toBase64()), b};
    }
    // Cyrillic letters, the number sign and the characters <, & and > test encoding and escaping
    // together. The XML writer escapes the markup, and the client has to hand back the plain
    // characters.
    const QString t = QStringLiteral("Стойност <&> %1 №%2").arg(name).arg(i);
    return {t, t};
}

// How a generated answer fills its records.
enum class TForm {
    Full,   // every element with a value
    Nil,    // every nillable element nil, every plain element left out
};

// Writes element Name of Type with a sample value into w and returns the value the client must read. Records nest
// at most two levels of themselves (the catalogue trees).
QVariant writeValue(QXmlStreamWriter &w, const QString &ns, const QString &name, const QString &type, bool nillable,
                    TForm form, int &seed, int depth)
{
    // The element is opened before the nil test, so a nil element is still present on the wire,
    // carrying only the attribute. An element that is to be absent must be skipped by the caller,
    // as the record loop does, and then has no key in the expected map either.
    w.writeStartElement(ns, name);
    if (form == TForm::Nil && nillable) {
        w.writeAttribute(kXsi, QStringLiteral("nil"), QStringLiteral("true"));
        w.writeEndElement();
        // A nil array is expected as an empty list, while a nil scalar or record is expected as an
        // invalid QVariant. The comparison checks the type as well, so the two cannot stand in for
        // each other.
        return isArray(type) ? QVariant(QVariantList()) : QVariant();
    }
    QVariant out;
    if (isRecord(type)) {
        QVariantMap m;
        for (const TImporterElement &e : ImporterRecordElements(type)) {
            // The order of the table is the order on the wire, so the loop must run over the
            // table; the QVariantMap being filled sorts its keys and cannot give that order back.
            if (form == TForm::Nil && !e.Nillable) continue;
            // This ends the recursion for a record that holds an array of its own type. A record
            // output starts at depth 0, its array is at 1 and the items at 2, where further arrays
            // are left out. For an array output the items are at depth 1, so one more array level
            // is written. Only arrays are cut; a record directly inside a record is followed at
            // any depth.
            if (isArray(e.Type) && depth >= 2) continue;
            m.insert(e.Name, writeValue(w, kImporterDataNamespace, e.Name, e.Type, e.Nillable, form, seed, depth + 1));
        }
        out = m;
    } else if (isArray(type)) {
        QVariantList l;
        // Two items, so that order and count are both tested. Items are written in full form even
        // when the answer around them is the nil form; the item itself is marked nillable but has
        // a value.
        for (int k = 0; k < 2; ++k)
            l.append(writeValue(w, kImporterDataNamespace, ImporterArrayItemType(type), ImporterArrayItemType(type),
                                true, TForm::Full, seed, depth + 1));
        out = l;
    } else {
        // The seed is raised only for scalars, and passed by reference through the whole answer,
        // so each scalar in one answer has its own number, starting at 1.
        const TSample s = scalar(type, name, ++seed);
        w.writeCharacters(s.Wire);
        out = s.Typed;
    }
    w.writeEndElement();
    return out;
}

// The answer of Operation in the given form, and the outputs the client must hand out.
QByteArray answerFor(const TImporterOperation &op, TForm form, QVariantMap &expected)
{
    QByteArray body;
    QXmlStreamWriter w(&body);
    w.writeStartDocument();
    // Namespaces written before the first element are declared on the Envelope, so one set of
    // prefixes serves the whole answer, including the nil attributes deep inside the records.
    w.writeNamespace(kEnv, QStringLiteral("s"));
    w.writeNamespace(kXsi, QStringLiteral("i"));
    w.writeNamespace(kImporterDataNamespace, QStringLiteral("a"));
    w.writeStartElement(kEnv, QStringLiteral("Envelope"));
    w.writeStartElement(kEnv, QStringLiteral("Body"));
    w.writeStartElement(kImporterNamespace, op.Name + QStringLiteral("Response"));
    w.writeDefaultNamespace(kImporterNamespace);
    int seed = 0;
    expected.clear();
    for (const TImporterElement &e : op.Outputs) {
        // A plain outcome output is written in full even in the nil form. The nil form would
        // otherwise leave it out, and an answer without its outcome makes the client raise, as the
        // bad-answer test shows, instead of returning values to compare. A nillable outcome
        // follows the form and goes as nil.
        const bool outcome = e.Name == op.Name + QStringLiteral("Result") || e.Name == op.Returned;
        const TForm f = outcome && !e.Nillable ? TForm::Full : form;
        // A plain output left out of the answer is also kept out of expected, so the client must
        // not supply a default for it: the later comparison of keys would fail.
        if (f == TForm::Nil && !e.Nillable) continue;
        expected.insert(e.Name, writeValue(w, kImporterNamespace, e.Name, e.Type, e.Nillable, f, seed, 0));
    }
    // Closes the Response, Body and Envelope elements that are still open, so no explicit end
    // calls are needed; body is well-formed only after this.
    w.writeEndDocument();
    return body;
}

// Wraps a body as an HTTP answer. Status 200 gets the reason "OK", and any other status gets
// "Internal Server Error", which fits the 500 the fault cases use.
TLocalHttpAnswer xml(const QByteArray &body, int status = 200)
{
    return {status,
            status == 200 ? QByteArray("OK") : QByteArray("Internal Server Error"),
            {{"Content-Type", "text/xml; charset=utf-8"}},
            body};
}

// ---- sample inputs ----

// A value for input or element Type: records with every element, or (Sparse) only every other one.
QVariant inputValue(const QString &name, const QString &type, int &seed, bool sparse, int depth = 0)
{
    // Builds a record input as a map. The depth limit is lower than for answers: a record passed
    // directly holds its arrays, since it is at depth 0, but the items of those arrays, at depth
    // 2, leave out arrays of their own. Items of an array input are at depth 1 and leave them out
    // too.
    if (isRecord(type)) {
        QVariantMap m;
        int k = 0;
        for (const TImporterElement &e : ImporterRecordElements(type)) {
            // Keeps the elements at even positions: of four elements the first and third are set,
            // the second and fourth are missing from the map. The counter moves before the array
            // test below, so an array skipped for its depth still uses up a position.
            if (sparse && k++ % 2) continue;
            if (isArray(e.Type) && depth >= 1) continue;
            m.insert(e.Name, inputValue(e.Name, e.Type, seed, sparse, depth + 1));
        }
        return m;
    }
    if (isArray(type)) {
        const QString item = ImporterArrayItemType(type);
        return QVariantList{inputValue(item, item, seed, sparse, depth + 1),
                            inputValue(item, item, seed, sparse, depth + 1)};
    }
    // Inputs are given as typed values, not as wire text; wireText later states the text each must
    // turn into. The seed is shared by all inputs of a call, so they differ from one another.
    return scalar(type, name, ++seed).Typed;
}

// ---- the request taken apart ----

struct TNode {
    // Text gathers the character data directly inside the element, not that of its children. The
    // parent owns its children through unique_ptr, so a node's address stays the same when the
    // vector holding it grows; parse relies on this for its stack of raw pointers.
    QString Name, Ns, Text;
    bool Nil = false;
    std::vector<std::unique_ptr<TNode>> Children;
};

// Turns the request into a tree under a nameless root, whose single child is the document element.
// The stack holds the path of open elements: a start tag adds a node to the top one and becomes
// the new top, an end tag takes it off, and text goes to the top.
std::unique_ptr<TNode> parse(const QByteArray &body)
{
    QXmlStreamReader r(body);
    auto root = std::make_unique<TNode>();
    std::vector<TNode *> stack{root.get()};
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            auto n = std::make_unique<TNode>();
            n->Name = r.name().toString();
            n->Ns = r.namespaceUri().toString();
            // The attribute is looked up by namespace, so any prefix is accepted, but its value
            // has to be the word "true".
            n->Nil = r.attributes().value(kXsi, QStringLiteral("nil")) == QLatin1String("true");
            // The pointer is taken before the node is moved into its parent; afterwards n is empty
            // and could not be pushed on the stack.
            TNode *p = n.get();
            stack.back()->Children.push_back(std::move(n));
            stack.push_back(p);
        } else if (t == QXmlStreamReader::EndElement) {
            stack.pop_back();
        } else if (t == QXmlStreamReader::Characters) {
            stack.back()->Text += r.text();
        }
    }
    // The loop also ends at the first XML error, because the reader then reports its end. The tree
    // would be cut short at that point, so the error is reported here as a failure of its own.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return root;
}

// The wire text the client must write for a value of a scalar type.
QString wireText(const QString &type, const QVariant &v)
{
    // ISODate writes whole seconds and, for a local time, no zone: the sample for number 101
    // becomes 2026-12-18T10:20:30. Decimals are already text and pass through the last line as
    // they are, as do texts and the decimal form of ints.
    if (type == QLatin1String("dateTime")) return v.toDateTime().toString(Qt::ISODate);
    if (type == QLatin1String("boolean")) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (type == QLatin1String("base64Binary")) return QString::fromLatin1(v.toByteArray().toBase64());
    return v.toString();
}

// Checks element n as the element Name (namespace Ns) of Type carrying v.
void checkElement(const TNode &n, const QString &name, const QString &ns, const QString &type, const QVariant &v,
                  const QString &where)
{
    SCOPED_TRACE(where.toStdString());
    EXPECT_EQ(n.Name, name);
    EXPECT_EQ(n.Ns, ns);
    // An invalid QVariant demands a nil element without children. A valid QVariant holding an
    // empty or null QString is a different case: it demands an element that is not nil and has no
    // text.
    if (!v.isValid()) {
        EXPECT_TRUE(n.Nil);
        EXPECT_TRUE(n.Children.empty());
        return;
    }
    EXPECT_FALSE(n.Nil);
    if (isRecord(type)) {
        const QVariantMap m = v.toMap();
        size_t k = 0;
        // Walks the table and skips what the map lacks, so the children must be exactly the
        // elements that were set, in table order. With the first and third of four elements set,
        // the first child must be element one and the second child element three.
        for (const TImporterElement &e : ImporterRecordElements(type)) {
            if (!m.contains(e.Name)) continue;
            ASSERT_LT(k, n.Children.size()) << e.Name.toStdString();
            checkElement(*n.Children[k++], e.Name, kImporterDataNamespace, e.Type, m.value(e.Name),
                         where + u'.' + e.Name);
        }
        // Catches children beyond those expected, such as an element written although it was never
        // set. The loop alone would not see them, since it looks only at as many children as the
        // map calls for.
        EXPECT_EQ(k, n.Children.size());
    } else if (isArray(type)) {
        const QVariantList l = v.toList();
        const QString item = ImporterArrayItemType(type);
        ASSERT_EQ(n.Children.size(), size_t(l.size()));
        for (int k = 0; k < l.size(); ++k)
            checkElement(*n.Children[size_t(k)], item, kImporterDataNamespace, item, l.at(k),
                         QStringLiteral("%1[%2]").arg(where).arg(k));
    } else {
        EXPECT_TRUE(n.Children.empty());
        EXPECT_EQ(n.Text, wireText(type, v));
    }
}

// Checks a recorded request of op against the inputs given (a left-out nillable input is nil).
void checkRequest(const TLocalHttpRequest &r, const TImporterOperation &op, const QVariantMap &inputs)
{
    EXPECT_EQ(r.Method, QByteArray("POST"));
    // The action is the service namespace, a slash and the operation's name, and the double quotes
    // are part of the header value.
    EXPECT_EQ(r.Header("SOAPAction"), '"' + (kImporterNamespace + u'/' + op.Name).toUtf8() + '"');
    EXPECT_TRUE(r.Header("Content-Type").startsWith("text/xml; charset=utf-8"));
    const auto doc = parse(r.Body);
    ASSERT_EQ(doc->Children.size(), 1u);
    const TNode &env = *doc->Children[0];
    EXPECT_EQ(env.Name, QStringLiteral("Envelope"));
    EXPECT_EQ(env.Ns, kEnv);
    ASSERT_EQ(env.Children.size(), 1u);
    const TNode &body = *env.Children[0];
    ASSERT_EQ(body.Children.size(), 1u);
    const TNode &call = *body.Children[0];
    EXPECT_EQ(call.Name, op.Name);
    EXPECT_EQ(call.Ns, kImporterNamespace);
    // All inputs of the operation must be present as elements, given or not. This differs from
    // records, where an element that was not set is missing: a left-out input has no key, value()
    // then gives an invalid QVariant, and checkElement demands nil.
    ASSERT_EQ(call.Children.size(), size_t(op.Inputs.size()));
    for (int k = 0; k < op.Inputs.size(); ++k) {
        const TImporterElement &e = op.Inputs.at(k);
        checkElement(*call.Children[size_t(k)], e.Name, kImporterNamespace, e.Type, inputs.value(e.Name),
                     op.Name + u'.' + e.Name);
    }
}

// Compares what the client handed out with what the stand-in sent, value by value.
void expectSame(const QVariant &got, const QVariant &want, const QString &where)
{
    SCOPED_TRACE(where.toStdString());
    if (want.typeId() == QMetaType::QVariantMap) {
        ASSERT_EQ(got.typeId(), QMetaType::QVariantMap);
        const QVariantMap g = got.toMap(), w = want.toMap();
        // The key lists are compared before the values because value() on a missing key also gives
        // an invalid QVariant. Without this line an element that is missing could not be told from
        // one that was read as nil. Maps sort their keys, so the lists can be compared directly.
        EXPECT_EQ(g.keys(), w.keys());
        for (auto i = w.cbegin(); i != w.cend(); ++i) expectSame(g.value(i.key()), i.value(), where + u'.' + i.key());
    } else if (want.typeId() == QMetaType::QVariantList) {
        ASSERT_EQ(got.typeId(), QMetaType::QVariantList);
        const QVariantList g = got.toList(), w = want.toList();
        ASSERT_EQ(g.size(), w.size());
        for (int k = 0; k < w.size(); ++k) expectSame(g.at(k), w.at(k), QStringLiteral("%1[%2]").arg(where).arg(k));
    } else if (!want.isValid()) {
        EXPECT_FALSE(got.isValid());
    } else {
        // The type is checked on its own because QVariant equality converts between number types:
        // an int 1 and a double 1.0 compare as equal, though the client promises a particular type
        // for each element.
        EXPECT_EQ(got.typeId(), want.typeId());
        EXPECT_EQ(got, want);
    }
}

}   // namespace

// Runs the client against a local HTTP service that gives a prepared answer and records the
// requests. The order in a test is answer, then call, then a look at Requests().last(). The
// service lives as long as the fixture, so requests add up within one test, and counts must be
// taken relative to an earlier count.
class ImporterApiTest : public ServicesFolderTest {
protected:
    void SetUp() override
    {
        ServicesFolderTest::SetUp();
        ASSERT_TRUE(service.IsListening());
        // Sets a limit of 5 seconds in place of the 60-second default, so a call that gets stuck
        // fails the test soon. The services file is written after the base class has set itself
        // up.
        writeServices({QStringLiteral("VostrelDMSAPITimeoutMs=5000")});
    }
    // Makes a new client for each use, bound to the local service. The path must stay the same as
    // the one answer() registers, or the prepared answer would not belong to the address being
    // called.
    TCorvanAPI api() const { return GetICorvanAPI(false, service.Url(QStringLiteral("/CorvanAPI.svc/CorvanAPI"))); }
    void answer(const QByteArray &body, int status = 200)
    {
        service.SetAnswer("/CorvanAPI.svc/CorvanAPI", xml(body, status));
    }
    TLocalHttpService service;
};

// Checks the contract tables alone, without a service. The round-trip test takes both its answers
// and its expectations from these same tables, so an error in a table would agree with itself
// there; the fixed names, counts and order here are independent of them.
TEST(ImporterContract, HoldsTheFiftyTwoOperationsInSlotOrderAndEveryRecordInWireOrder)
{
    const QList<TImporterOperation> &ops = ImporterOperations();
    ASSERT_EQ(ops.size(), 52);
    for (int k = 0; k < ops.size(); ++k) EXPECT_EQ(ops.at(k).Slot, k + 1);
    EXPECT_EQ(ops.first().Name, QStringLiteral("GetItemQty"));
    // Index 36 is slot 37, as slots count from 1. Together with the first and last names this ties
    // the numbering to particular operations, which consecutive slot numbers alone would not do.
    EXPECT_EQ(ops.at(36).Name, QStringLiteral("CheckItemPrice"));
    EXPECT_EQ(ops.last().Name, QStringLiteral("GetRequestedAndConfirmed"));
    EXPECT_EQ(ImporterRecordTypes().size(), 25);
    for (const QString &t : ImporterRecordTypes()) {
        QStringList names;
        for (const TImporterElement &e : ImporterRecordElements(t)) names.append(e.Name);
        QStringList ordinal = names;
        // The wire order of a record is the ordinal order of its element names, compared by
        // character code: capitals come before the underscore, and the underscore before small
        // letters. A locale-aware or case-blind sort could give another order, so the comparison
        // is explicit.
        std::sort(ordinal.begin(), ordinal.end(),
                  [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
        EXPECT_EQ(names, ordinal) << t.toStdString();
    }
    // Every type an operation or record names is declared.
    auto known = [](const QString &type) {
        static const QStringList scalars = {QStringLiteral("string"),      QStringLiteral("int"),
                                            QStringLiteral("boolean"),     QStringLiteral("decimal"),
                                            QStringLiteral("dateTime"),    QStringLiteral("base64Binary"),
                                            QStringLiteral("unsignedByte")};
        return scalars.contains(type) || isRecord(type) || isArray(type);
    };
    for (const TImporterOperation &o : ops)
        for (const auto &list : {o.Inputs, o.Outputs})
            for (const TImporterElement &e : list)
                EXPECT_TRUE(known(e.Type)) << o.Name.toStdString() << e.Name.toStdString();
    for (const QString &t : ImporterRecordTypes())
        for (const TImporterElement &e : ImporterRecordElements(t)) EXPECT_TRUE(known(e.Type)) << e.Type.toStdString();
    // The order check passes just as well when an element is missing from a table, so the sizes of
    // four records are fixed here. A change to the elements of one of these records has to change
    // its number too.
    EXPECT_EQ(ImporterRecordElements(QStringLiteral("RFSHeader")).size(), 35);
    EXPECT_EQ(ImporterRecordElements(QStringLiteral("RFSLine")).size(), 31);
    EXPECT_EQ(ImporterRecordElements(QStringLiteral("InvoiceLine")).size(), 30);
    EXPECT_EQ(ImporterRecordElements(QStringLiteral("TestDriveVehicle")).size(), 34);
}

TEST_F(ImporterApiTest, EveryOperationSendsItsContractAndReadsEveryOutputBack)
{
    for (const TImporterOperation &op : ImporterOperations()) {
        // Each operation is called twice, which makes 104 calls in all. The full form proves that
        // every element is read and written, the nil form that nil and absent ones are kept apart.
        for (const TForm form : {TForm::Full, TForm::Nil}) {
            SCOPED_TRACE(op.Name.toStdString() + (form == TForm::Full ? " full" : " nil"));
            QVariantMap expected;
            answer(answerFor(op, form, expected));
            // Full: every input with a value and full records; nil: the nillable inputs left out, records sparse.
            QVariantMap inputs;
            // Inputs number from 101 on while the answer numbers from 1, so what is sent and what
            // comes back begin with different values: an int drawn first is 3732 in the request
            // and 32 in the answer.
            int seed = 100;
            for (const TImporterElement &e : op.Inputs)
                if (form == TForm::Full || !e.Nillable)
                    inputs.insert(e.Name, inputValue(e.Name, e.Type, seed, form == TForm::Nil));
            const int before = service.Requests().size();
            TImporterAnswer a;
            ASSERT_NO_THROW(a = api().Call(op.Name, inputs));
            // Exactly one more request than before: the client neither repeats a call nor fetches
            // a service description first. It also guarantees that last() below is the request of
            // this call.
            ASSERT_EQ(service.Requests().size(), before + 1);
            checkRequest(service.Requests().last(), op, inputs);
            EXPECT_EQ(a.Values.keys(), expected.keys());
            for (auto i = expected.cbegin(); i != expected.cend(); ++i)
                expectSame(a.Values.value(i.key()), i.value(), i.key());
        }
    }
}

TEST_F(ImporterApiTest, OutcomesAndSuccessAreReadAsTheCallersReadThem)
{
    // The same number means different things by operation: 0 is a success for GetInvoiceList but a
    // failure for AddBonusPointsEntry and InsertRFSHeaderComment, and 7 is a success for
    // InsertRFS, where only -1 fails. GetRFSById takes its outcome from the result element. An
    // absent outcome counts as 0, which fails GetRFSById but lets PingSimple1 succeed.
    const struct {
        const char *Operation;
        const char *Answer;   // the response element's content
        int Outcome;
        bool Succeeded;
    } cases[] = {
        {"GetInvoiceList", "<GetInvoiceListResult>0</GetInvoiceListResult>", 0, true},
        {"GetInvoiceList", "<GetInvoiceListResult>-1</GetInvoiceListResult>", -1, false},
        {"AddBonusPointsEntry", "<AddBonusPointsEntryResult>3</AddBonusPointsEntryResult>", 3, true},
        {"AddBonusPointsEntry", "<AddBonusPointsEntryResult>0</AddBonusPointsEntryResult>", 0, false},
        {"InsertRFS", "<InsertRFSResult>7</InsertRFSResult>", 7, true},
        {"InsertRFS", "<InsertRFSResult>-1</InsertRFSResult>", -1, false},
        {"GetRFSById", "<GetRFSByIdResult i:nil=\"true\"/><result>1</result>", 1, true},
        {"GetRFSById", "<GetRFSByIdResult i:nil=\"true\"/>", 0, false},   // no result: 0, a failure
        {"InsertRFSHeaderComment", "<InsertRFSHeaderCommentResult>0</InsertRFSHeaderCommentResult>", 0, false},
        {"AddTestDriveVehicle", "<AddTestDriveVehicleResult>1</AddTestDriveVehicleResult>", 1, true},
        {"PlaceOrderVostrelCustom",
         "<PlaceOrderVostrelCustomResult>0</PlaceOrderVostrelCustomResult><documentNo>P-1</documentNo>", 0, true},
        {"PingSimple1", "", 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Operation) + " " + c.Answer);
        const QString op = QString::fromLatin1(c.Operation);
        // The prefix i is declared on the Envelope because some of the rows use i:nil in their
        // content.
        answer("<s:Envelope xmlns:s=\"" + kEnv.toUtf8() + "\" xmlns:i=\"" + kXsi.toUtf8() + "\"><s:Body><" +
               op.toUtf8() + "Response xmlns=\"" + kImporterNamespace.toUtf8() + "\">" + c.Answer + "</" + op.toUtf8() +
               "Response></s:Body></s:Envelope>");
        QVariantMap inputs;
        // Only the plain inputs are filled, with the current time or 0, to get past the client's
        // check before sending. Their values play no part in the result, so the request is not
        // examined here.
        for (const TImporterElement &e : ImporterOperation(op)->Inputs)
            if (!e.Nillable)
                inputs.insert(
                    e.Name, e.Type == QLatin1String("dateTime") ? QVariant(QDateTime::currentDateTime()) : QVariant(0));
        const TImporterAnswer a = api().Call(op, inputs);
        EXPECT_EQ(a.Outcome(), c.Outcome);
        EXPECT_EQ(a.Succeeded(), c.Succeeded);
    }
}

TEST_F(ImporterApiTest, ARefusalWithACyrillicMessageIsAnAnswerWithThatText)
{
    answer("<s:Envelope xmlns:s=\"" + kEnv.toUtf8() + "\"><s:Body><InsertRFSResponse xmlns=\"" +
           kImporterNamespace.toUtf8() +
           "\"><InsertRFSResult>-1</InsertRFSResult><errMsg>Клиентът няма ЕИК &lt;задължително&gt;</errMsg>"
           "</InsertRFSResponse></s:Body></s:Envelope>");
    // The service answers with HTTP 200 and a negative outcome, so the call returns normally and
    // raises nothing; a caller has to ask Succeeded(). The map for rfs holds a Header with a
    // single element, which is a complete request as far as the client is concerned.
    const TImporterAnswer a =
        api().Call(QStringLiteral("InsertRFS"),
                   {{QStringLiteral("username"), QStringLiteral("дилър")},
                    {QStringLiteral("password"), QStringLiteral("pw")},
                    {QStringLiteral("rfs"),
                     QVariantMap{{QStringLiteral("Header"), QVariantMap{{QStringLiteral("FromDealer"), 1}}}}}});
    EXPECT_EQ(a.Outcome(), -1);
    EXPECT_FALSE(a.Succeeded());
    // The escaped &lt; and &gt; of the answer have to arrive as plain characters, and FailureText
    // must carry them unchanged after its own first line.
    EXPECT_EQ(a.ErrorText(), QStringLiteral("Клиентът няма ЕИК <задължително>"));
    EXPECT_EQ(a.FailureText(), QStringLiteral("Операцията приключи с грешка.\nКлиентът няма ЕИК <задължително>"));
    // Outputs the answer did not carry are missing from Values, not present with an empty value,
    // so Has() tells a caller whether the importer sent them.
    EXPECT_FALSE(a.Has(QStringLiteral("rfsId")));
    EXPECT_FALSE(a.Has(QStringLiteral("rfsDate")));
}

TEST_F(ImporterApiTest, RecordsSendOnlyTheElementsThatWereSet)
{
    answer("<s:Envelope xmlns:s=\"" + kEnv.toUtf8() + "\"><s:Body><InsertRFSResponse xmlns=\"" +
           kImporterNamespace.toUtf8() +
           "\"><InsertRFSResult>0</InsertRFSResult></InsertRFSResponse></s:Body></s:Envelope>");
    // A request whose lines were never set goes without Lines; a zero quantity is written; an empty text is written.
    const QVariantMap header{{QStringLiteral("Id"), QString()},
                             {QStringLiteral("FromDealer"), 1},
                             {QStringLiteral("Bulstat"), QStringLiteral("BG123")}};
    api().Call(QStringLiteral("InsertRFS"), {{QStringLiteral("rfs"), QVariantMap{{QStringLiteral("Header"), header}}}});
    QByteArray body = service.Requests().last().Body;
    // Looks for the bare word anywhere in the body, so an empty or nil Lines element would fail
    // the test as well.
    EXPECT_FALSE(body.contains("Lines"));
    // The expected inputs name username and password with invalid values although the call left
    // them out. Both spellings mean nil to checkRequest; the second request below leaves them out
    // of the expectation instead.
    checkRequest(service.Requests().last(), *ImporterOperation(QStringLiteral("InsertRFS")),
                 {{QStringLiteral("username"), QVariant()},
                  {QStringLiteral("password"), QVariant()},
                  {QStringLiteral("rfs"), QVariantMap{{QStringLiteral("Header"), header}}}});

    // Quantity is a decimal and so given as text. A zero must not be taken for "not set": the key
    // is in the map, and that alone decides whether the element is written.
    const QVariantMap line{{QStringLiteral("LineNo"), 1}, {QStringLiteral("Quantity"), QStringLiteral("0")}};
    api().Call(QStringLiteral("InsertRFS"),
               {{QStringLiteral("rfs"),
                 QVariantMap{{QStringLiteral("Header"), header}, {QStringLiteral("Lines"), QVariantList{line}}}}});
    checkRequest(service.Requests().last(), *ImporterOperation(QStringLiteral("InsertRFS")),
                 {{QStringLiteral("rfs"),
                   QVariantMap{{QStringLiteral("Header"), header}, {QStringLiteral("Lines"), QVariantList{line}}}}});
    body = service.Requests().last().Body;
    // The search text begins at the local name and ends inside the closing tag, so it holds for
    // any prefix and only for a value of exactly 0.
    EXPECT_TRUE(body.contains("Quantity>0</")) << body.toStdString();

    // An item whose price was never set goes without Price; a vehicle without a removal date without DateOfRemoval.
    answer("<s:Envelope xmlns:s=\"" + kEnv.toUtf8() + "\"><s:Body><CheckItemPriceResponse xmlns=\"" +
           kImporterNamespace.toUtf8() +
           "\"><CheckItemPriceResult>0</CheckItemPriceResult></CheckItemPriceResponse></s:Body></s:Envelope>");
    const QVariantList items{
        QVariantMap{{QStringLiteral("ItemId"), QStringLiteral("A-1")}, {QStringLiteral("Quantity"), 2}}};
    api().Call(QStringLiteral("CheckItemPrice"), {{QStringLiteral("items"), items}});
    checkRequest(service.Requests().last(), *ImporterOperation(QStringLiteral("CheckItemPrice")),
                 {{QStringLiteral("items"), items}});
    // The count of children in checkRequest is what shows that the item has no Price. This line
    // additionally rules out that the quantity 2 was written into a Price element.
    EXPECT_FALSE(service.Requests().last().Body.contains("Price>2"));
}

TEST_F(ImporterApiTest, AnUnsetDateRangeIsNilWhileThePlainInputsMustBeGiven)
{
    answer("<s:Envelope xmlns:s=\"" + kEnv.toUtf8() + "\"><s:Body><GetInvoiceListResponse xmlns=\"" +
           kImporterNamespace.toUtf8() +
           "\"><GetInvoiceListResult>0</GetInvoiceListResult><invoices/>"
           "<totalInvoices>0</totalInvoices></GetInvoiceListResponse></s:Body></s:Envelope>");
    // The page number is the one input given, as the operation's plain input; the credentials and
    // both dates are left out and must go as nil.
    const TImporterAnswer a = api().Call(QStringLiteral("GetInvoiceList"), {{QStringLiteral("page"), 0}});
    EXPECT_TRUE(a.Records(QStringLiteral("invoices")).isEmpty());
    const QByteArray body = service.Requests().last().Body;
    // Tests the literal text, so it depends on the prefix xsi and on the nil attribute following
    // the name directly, unlike the parsed checks, which accept any prefix.
    EXPECT_TRUE(body.contains("startingDate xsi:nil=\"true\"")) << body.toStdString();
    EXPECT_TRUE(body.contains("endingDate xsi:nil=\"true\""));

    // Refused before anything is sent: a plain input left out, an unknown input, an unknown record element, a value
    // its type does not take.
    const int before = service.Requests().size();
    const QDateTime when(QDate(2026, 12, 16), QTime(12, 0));
    // Three of the four plain inputs of AddBonusPointsEntry: serviceTotalValue_VAT is the one
    // missing. The later call with all four shows the full set.
    const QVariantMap points{{QStringLiteral("documentDate"), when},
                             {QStringLiteral("Points"), QStringLiteral("1.5")},
                             {QStringLiteral("itemTotalValue_VAT"), QStringLiteral("10")}};
    EXPECT_THROW(api().Call(QStringLiteral("AddBonusPointsEntry"), points), EImporterAPIError);
    EXPECT_THROW(
        api().Call(QStringLiteral("GetInvoiceList"), {{QStringLiteral("page"), 0}, {QStringLiteral("pages"), 1}}),
        EImporterAPIError);
    EXPECT_THROW(api().Call(QStringLiteral("AddTestDriveVehicle"),
                            {{QStringLiteral("testDriveVehicles"),
                              QVariantList{QVariantMap{{QStringLiteral("SerialNumber"), QStringLiteral("VIN")}}}}}),
                 EImporterAPIError);
    // An unsignedByte ends at 255, so 256 is the first value that does not fit. Phase is a known
    // element, so the refusal here is due to the value and not to the name, as it is for
    // SerialNumber before it.
    EXPECT_THROW(
        api().Call(QStringLiteral("AddTestDriveVehicle"),
                   {{QStringLiteral("testDriveVehicles"), QVariantList{QVariantMap{{QStringLiteral("Phase"), 256}}}}}),
        EImporterAPIError);
    // All plain inputs are present this time, so only the exponent in "1e3" can be the reason for
    // the refusal.
    EXPECT_THROW(api().Call(QStringLiteral("AddBonusPointsEntry"),
                            {{QStringLiteral("documentDate"), when},
                             {QStringLiteral("Points"), QStringLiteral("1e3")},
                             {QStringLiteral("itemTotalValue_VAT"), 0},
                             {QStringLiteral("serviceTotalValue_VAT"), 0}}),
                 EImporterAPIError);
    EXPECT_THROW(api().Call(QStringLiteral("NoSuchOperation"), {}), EImporterAPIError);
    // Every one of the refusals must come before the request goes out. The exception alone would
    // not prove that, since a failing answer raises the same class.
    EXPECT_EQ(service.Requests().size(), before);
}

TEST_F(ImporterApiTest, BadAnswersRaiseWithAMessageAndHandNothingOut)
{
    const QByteArray head = "<s:Envelope xmlns:s=\"" + kEnv.toUtf8() + "\" xmlns:i=\"" + kXsi.toUtf8() + "\"><s:Body>";
    const QByteArray tail = "</s:Body></s:Envelope>";
    // Builds a GetInvoiceLines answer around one line's content. The parameter ns changes only the
    // namespace of the Response element; the record keeps the data-contract namespace, so the case
    // with a foreign namespace differs from a good answer in that one point.
    auto lines = [&](const QByteArray &line, const QByteArray &ns = kImporterNamespace.toUtf8()) {
        return head + "<GetInvoiceLinesResponse xmlns=\"" + ns +
            "\"><GetInvoiceLinesResult>0</GetInvoiceLinesResult>"
            "<invoiceLines><InvoiceLine xmlns=\"" +
            kImporterDataNamespace.toUtf8() + "\">" + line + "</InvoiceLine></invoiceLines></GetInvoiceLinesResponse>" +
            tail;
    };
    // Fault says whether the derived exception with the detail record is expected. MessagePart
    // names the element, status or text that must appear in the message, so a row passes only if
    // the call failed for the reason it describes, not for some other one.
    const struct {
        const char *Case;
        TLocalHttpAnswer Answer;
        bool Fault;
        const char *MessagePart;
    } cases[] = {
        {"fault with a BaseFault detail",
         xml(head +
                 "<s:Fault><faultcode>s:Server</faultcode><faultstring>Грешка при обработката</faultstring><detail>"
                 "<BaseFault xmlns=\"" +
                 kImporterFaultNamespace.toUtf8() +
                 "\"><AdditionalData>извън</AdditionalData>"
                 "<FaultMessage>Базата е заключена</FaultMessage><FaultType>Lock</FaultType></BaseFault></detail>"
                 "</s:Fault>" +
                 tail,
             500),
         true, "Грешка при обработката"},
        {"fault without a detail",
         xml(head + "<s:Fault><faultcode>s:Client</faultcode><faultstring>Невалидна заявка</faultstring></s:Fault>" +
                 tail,
             500),
         false, "Невалидна заявка"},
        {"HTTP 500 with an HTML page",
         {500, "Internal Server Error", {{"Content-Type", "text/html"}}, "<html><body><h1>Ошибка</h1></body></html>"},
         false,
         "HTTP 500"},
        {"answer in another namespace", xml(lines("<LineNo>1</LineNo>", "http://other.example/CorvanAPI_VKLD")), false,
         "пространството"},
        {"decimal with an exponent", xml(lines("<Quantity>1E3</Quantity>")), false, "Quantity"},
        {"unsignedByte out of range", xml(lines("<ItemType>256</ItemType>")), false, "ItemType"},
        {"nil where the element is plain", xml(lines("<LineNo i:nil=\"true\"/>")), false, "LineNo"},
        {"answer without its outcome",
         xml(head + "<GetInvoiceLinesResponse xmlns=\"" + kImporterNamespace.toUtf8() +
             "\"><errMsg/>"
             "</GetInvoiceLinesResponse>" +
             tail),
         false, "GetInvoiceLinesResult"},
        {"answer that is no SOAP", xml("<html>не е SOAP</html>"), false, "SOAP"},
        {"a hang-up",
         [] {
             // The answer needs a field set that the braces of the other rows do not give, so a
             // lambda called on the spot builds it within the table.
             TLocalHttpAnswer a;
             a.NoAnswer = true;
             return a;
         }(),
         false, "127.0.0.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // Sets the answer directly instead of through answer(), because the rows bring their own
        // status and headers, or no answer at all.
        service.SetAnswer("/CorvanAPI.svc/CorvanAPI", c.Answer);
        bool raised = false, fault = false;
        QString message;
        TImporterAnswer a;
        // Marks the variable before the call. When Call raises, the assignment never takes place,
        // so the mark must still be the only key afterwards; a returned answer, even a partial
        // one, would replace it.
        a.Values.insert(QStringLiteral("kept"), 1);
        try {
            a = api().Call(QStringLiteral("GetInvoiceLines"),
                           {{QStringLiteral("username"), QStringLiteral("u")},
                            {QStringLiteral("password"), QStringLiteral("secret-pass")},
                            {QStringLiteral("documentNo"), QStringLiteral("Ф-1")}});
        } catch (const EImporterBaseFault &e) {
            // The handler for the derived class has to stand before the one for EImporterAPIError,
            // which would otherwise catch it too and leave fault false. The three elements are
            // checked here since only this class carries Detail.
            raised = fault = true;
            message = e.Message();
            EXPECT_EQ(e.Detail.value(QStringLiteral("FaultMessage")).toString(), QStringLiteral("Базата е заключена"));
            EXPECT_EQ(e.Detail.value(QStringLiteral("FaultType")).toString(), QStringLiteral("Lock"));
            EXPECT_EQ(e.Detail.value(QStringLiteral("AdditionalData")).toString(), QStringLiteral("извън"));
        } catch (const EImporterAPIError &e) {
            raised = true;
            message = e.Message();
        }
        EXPECT_TRUE(raised);
        EXPECT_EQ(fault, c.Fault);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.MessagePart))) << message.toStdString();
        // The message may be shown to a user, so the password passed with the call must not appear
        // in it, whatever kind of failure it was.
        EXPECT_FALSE(message.contains(QStringLiteral("secret-pass")));
        EXPECT_EQ(a.Values.keys(), QStringList{QStringLiteral("kept")});
    }
}

TEST_F(ImporterApiTest, AServiceThatDoesNotAnswerEndsAtTheConfiguredTimeOut)
{
    // A good answer, but later than the configured limit: the call ends with the time-out's message.
    writeServices({QStringLiteral("VostrelDMSAPITimeoutMs=300")});
    TLocalHttpAnswer slow =
        xml("<s:Envelope xmlns:s=\"" + kEnv.toUtf8() + "\"><s:Body><PingSimple2Response xmlns=\"" +
            kImporterNamespace.toUtf8() +
            "\"><PingSimple2Result>0</PingSimple2Result></PingSimple2Response></s:Body></s:Envelope>");
    // The delay of 3000 ms lies between the 300 ms set here and the 5000 ms set by the fixture. If
    // the new limit were not taken up, the answer would arrive in time, nothing would be raised,
    // and the empty message would fail the check at the end.
    slow.DelayMs = 3000;
    service.SetAnswer("/CorvanAPI.svc/CorvanAPI", slow);
    QString message;
    try {
        api().Call(QStringLiteral("PingSimple2"), {});
    } catch (const EImporterAPIError &e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("не отговори в рамките на"))) << message.toStdString();
}

TEST_F(ImporterApiTest, TheCatalogueTreeIsReadThreeLevelsDeepAndSubDocumentsByName)
{
    answer("<s:Envelope xmlns:s=\"" + kEnv.toUtf8() + "\" xmlns:i=\"" + kXsi.toUtf8() +
           "\"><s:Body><GetProductGroupsResponse xmlns=\"" + kImporterNamespace.toUtf8() +
           "\"><GetProductGroupsResult>0</GetProductGroupsResult><pGroup xmlns:a=\"" + kImporterDataNamespace.toUtf8() +
           "\"><a:Caption>Всички</a:Caption><a:Children><a:ProductGroup><a:Caption>Двигател</a:Caption><a:Children>"
           "<a:ProductGroup><a:Caption>Филтри</a:Caption><a:Children i:nil=\"true\"/><a:Id>3</a:Id></a:ProductGroup>"
           "</a:Children><a:Id>2</a:Id><a:Parent_Id>1</a:Parent_Id></a:ProductGroup></a:Children><a:Id>1</a:Id>"
           "</pGroup><errMsg i:nil=\"true\"/></GetProductGroupsResponse></s:Body></s:Envelope>");
    const TImporterAnswer a =
        api().Call(QStringLiteral("GetProductGroups"), {{QStringLiteral("groupId"), QStringLiteral("1")}});
    // The root carries no Parent_Id in the answer, so its key must be missing from the map; the
    // client does not fill in a value for it.
    const QVariantMap root = a.Record(QStringLiteral("pGroup"));
    EXPECT_EQ(root.value(QStringLiteral("Caption")).toString(), QStringLiteral("Всички"));
    EXPECT_FALSE(root.contains(QStringLiteral("Parent_Id")));
    const QVariantList level2 = root.value(QStringLiteral("Children")).toList();
    ASSERT_EQ(level2.size(), 1);
    const QVariantList level3 = level2.first().toMap().value(QStringLiteral("Children")).toList();
    ASSERT_EQ(level3.size(), 1);
    EXPECT_EQ(level3.first().toMap().value(QStringLiteral("Caption")).toString(), QStringLiteral("Филтри"));
    // The innermost group has Children marked nil: the key is present and its value is an empty
    // list. A caller can thus loop over it without a test for nil, and can still tell it from a
    // group whose answer had no Children.
    EXPECT_TRUE(level3.first().toMap().contains(QStringLiteral("Children")));
    EXPECT_TRUE(level3.first().toMap().value(QStringLiteral("Children")).toList().isEmpty());
    // For a scalar the result of nil differs from that of an array: Has() is true because the
    // element was there, but the value is an invalid QVariant. Has() alone therefore does not mean
    // that there is a text.
    EXPECT_TRUE(a.Has(QStringLiteral("errMsg")));
    EXPECT_FALSE(a.Values.value(QStringLiteral("errMsg")).isValid());

    answer("<s:Envelope xmlns:s=\"" + kEnv.toUtf8() + "\"><s:Body><GetSubDocumentsResponse xmlns=\"" +
           kImporterNamespace.toUtf8() + "\"><GetSubDocumentsResult><SubDocument xmlns=\"" +
           kImporterDataNamespace.toUtf8() +
           "\"><Code>Ф</Code><Name>Фактура</Name></SubDocument>"
           "</GetSubDocumentsResult></GetSubDocumentsResponse></s:Body></s:Envelope>");
    // This operation returns an array and no int. Records() reads it under the name of the result
    // element, and with no int outcome to find, Outcome() is 0, which counts as success.
    const TImporterAnswer s = api().Call(QStringLiteral("GetSubDocuments"), {});
    ASSERT_EQ(s.Records(QStringLiteral("GetSubDocumentsResult")).size(), 1);
    EXPECT_EQ(s.Records(QStringLiteral("GetSubDocumentsResult")).first().value(QStringLiteral("Name")).toString(),
              QStringLiteral("Фактура"));
    EXPECT_TRUE(s.Succeeded());
}

TEST(ImporterAddress, AnEmptyAddressTakesTheBuiltInEndpointOnPort8070)
{
    // Only the bound address is examined and no call is made, so no service is needed. The flag
    // for the description changes the path of the built-in address, while the host and port stay
    // the same.
    EXPECT_EQ(GetICorvanAPI(false, QString()).Url(), kImporterDefaultHost + QStringLiteral("/CorvanAPI.svc/CorvanAPI"));
    EXPECT_EQ(GetICorvanAPI(true, QString()).Url(), kImporterDefaultHost + QStringLiteral("/CorvanAPI.svc?wsdl"));
    EXPECT_TRUE(GetICorvanAPI(false, QString()).Url().contains(QStringLiteral(":8070/")));
    // An address that is given is taken as it stands, with no path appended, so the caller must
    // pass the complete endpoint.
    EXPECT_EQ(GetICorvanAPI(false, QStringLiteral("https://dms.example/api")).Url(),
              QStringLiteral("https://dms.example/api"));
    // The namespaces are part of the contract: requests are written with them, and an answer in
    // another service namespace is refused. Their endings are fixed here because the other tests
    // use the constants themselves and would follow a changed value without failing.
    EXPECT_TRUE(kImporterNamespace.endsWith(QStringLiteral("/CorvanAPI_VKLD")));
    EXPECT_TRUE(kImporterDataNamespace.endsWith(QStringLiteral("/2004/07/CorvanAPI.OM")));
    EXPECT_TRUE(kImporterFaultNamespace.endsWith(QStringLiteral("/2004/07/CorvanAPI.Faults")));
}

}   // namespace ImporterApiTestUnit
