// A document line's quantity in its unit of measure and in the base unit, with the field handlers a document
// screen sets (the conversions, the missing factor, the re-entrancy flag, an error), and the currency factor
// against a scripted server (the rates' meanings, the requests' order, kind and date).
#include "base/utils/uCorvanUtilsQuantities.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/CborVariant.h"
#include "platform/net/ScriptedServer.h"
#include "platform/net/ServerMethodsCatalogue.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace QuantitiesTestUnit {

namespace {

// Fills the three request parameters in the scripted GetCurrencyRate answer, where only the fourth
// place carries a value.
const QCborValue kUndefined(QCborSimpleType::Undefined);

// A scratch settings folder with the error log open; `logged` holds the messages the log was handed.
class QuantitiesFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp = MakeTestFolder(QStringLiteral("quantities"));
        root = tmp->path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        QDir().mkpath(root + QStringLiteral("bin"));
        // The folder overrides, the file names and the hook have to be in place before InitLog, so
        // that the log belongs to the scratch folder and its first message already reaches
        // `logged`.
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        InitLog();
    }
    void TearDown() override
    {
        // The log is closed while the overrides still point to the scratch folder; the folder
        // itself goes later, when `tmp` is destroyed.
        CloseLog();
        // The hook holds a pointer to this fixture and must not outlive it.
        SetWriteToLogHook(nullptr);
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
    }
    QString errorLog() const
    {
        QFile f(LogFileName());
        return f.open(QIODevice::ReadOnly) ? Win1251ToString(f.readAll()) : QString();
    }

    std::unique_ptr<QTemporaryDir> tmp;
    // Ends in a slash, so the paths in it are built by plain appending.
    QString root;
    QStringList logged;
};

// One document line being entered: the quantity, its base quantity, another base field and (unless left out)
// the base units in one unit of the line.
class LineQuantitiesTest : public QuantitiesFolderTest {
protected:
    // Defines the fields, creates the dataset from them and appends a row, which stays in insert
    // mode so that the tests and the conversions can write fields directly. Without the factor the
    // field does not exist at all, which is a different case from a factor of 0.
    void makeLines(bool withFactor = true)
    {
        for (const char *name : {"Qty", "Qty_base", "Weight"})
            lines.AddFieldDef(QString::fromLatin1(name), TFieldType::ftFloat);
        if (withFactor) lines.AddFieldDef(QStringLiteral("QtyPerUnitOfMeasure"), TFieldType::ftFloat);
        lines.CreateDataSet();
        lines.Append();
    }
    TField *field(const char *name) { return lines.FieldByName(QString::fromLatin1(name)); }
    double value(const char *name) { return field(name)->AsFloat(); }

    TClientDataSet lines;
    // Stands for the flag a document screen owns. CalcBaseQuantity takes it by reference, sets it
    // while it converts and does nothing when it finds it set.
    bool busy = false;
};

}   // namespace

TEST_F(LineQuantitiesTest, TheQuantityIsMultipliedAndTheBaseQuantityDividedByTheUnitsFactor)
{
    makeLines();
    // To the base unit the value is multiplied, 2.5 * 0.4 = 1; back it is divided, 36 / 12 = 3. A
    // factor of 0 gives 0 in both directions, so the way back must not divide by it.
    struct TCase {
        const char *label;
        const char *changed;
        double value;
        double factor;
        const char *baseField;   // CalcBaseQuantity's target; nullptr: the base field converts back
        const char *target;
        double expected;
    } cases[] = {
        {"3 units of 12", "Qty", 3, 12, "", "Qty_base", 36},
        {"a base field the caller names", "Qty", 3, 12, "Weight", "Weight", 36},
        {"a fraction of a unit", "Qty", 2.5, 0.4, "", "Qty_base", 1},
        {"36 base units of 12", "Qty_base", 36, 12, nullptr, "Qty", 3},
        {"36 base units of a factor 0", "Qty_base", 36, 0, nullptr, "Qty", 0},
        {"a factor 0 the other way", "Qty", 36, 0, "", "Qty_base", 0},
    };
    for (const TCase &c : cases) {
        // 99 marks a field nobody wrote. The factor and the changed value are set after it, so
        // after the conversion only the target may also differ from 99.
        for (const char *name : {"Qty", "Qty_base", "Weight"}) field(name)->SetAsFloat(99);
        field("QtyPerUnitOfMeasure")->SetAsFloat(c.factor);
        field(c.changed)->SetAsFloat(c.value);
        if (c.baseField) {
            CalcBaseQuantity(field(c.changed), busy, QString::fromLatin1(c.baseField));
            EXPECT_FALSE(busy) << c.label;
        } else {
            CalcQuantyFromBase(field(c.changed));
        }
        EXPECT_DOUBLE_EQ(value(c.target), c.expected) << c.label;
        // With Weight named as the base field, Qty_base has to keep its 99: the named field
        // replaces the usual target and is not filled in addition to it.
        for (const char *name : {"Qty", "Qty_base", "Weight"}) {
            if (qstrcmp(name, c.target) != 0 && qstrcmp(name, c.changed) != 0) {
                EXPECT_DOUBLE_EQ(value(name), 99) << c.label << ": " << name << " is left alone";
            }
        }
    }
    EXPECT_TRUE(logged.isEmpty());
}

// A missing field is no error for either conversion: no exception, no log entry, no value changed.
// Screens whose lines lack the factor can therefore use the same handlers.
TEST_F(LineQuantitiesTest, ALineWithoutTheFactorOrTheTargetFieldIsLeftAsItIs)
{
    struct TCase {
        const char *label;
        bool withFactor;
        const char *changed;
        const char *baseField;   // nullptr: the base field converts back
    } cases[] = {
        {"no factor: quantity", false, "Qty", ""},
        {"no factor: base quantity", false, "Qty_base", nullptr},
        {"no base field of that name", true, "Qty", "NoSuchField"},
        {"no quantity field for a base field", true, "Weight", nullptr},
    };
    for (const TCase &c : cases) {
        // makeLines only adds definitions, so those of the previous case have to go first;
        // otherwise the names would be defined twice.
        lines.Close();
        lines.FieldDefs().clear();
        makeLines(c.withFactor);
        // Three different values, so a conversion that ran after all would show: 3 * 12 would put
        // 36 in the base quantity, and 7 / 12 would replace the 3.
        field("Qty")->SetAsFloat(3);
        field("Qty_base")->SetAsFloat(7);
        field("Weight")->SetAsFloat(5);
        // FindField gives a null pointer in the cases made without the factor, so it is asked for
        // before it is set.
        if (TField *factor = lines.FindField(QStringLiteral("QtyPerUnitOfMeasure"))) factor->SetAsFloat(12);
        if (c.baseField)
            CalcBaseQuantity(field(c.changed), busy, QString::fromLatin1(c.baseField));
        else
            CalcQuantyFromBase(field(c.changed));
        EXPECT_DOUBLE_EQ(value("Qty"), 3) << c.label;
        EXPECT_DOUBLE_EQ(value("Qty_base"), 7) << c.label;
        EXPECT_DOUBLE_EQ(value("Weight"), 5) << c.label;
        EXPECT_FALSE(busy) << c.label;
    }
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(LineQuantitiesTest, AUsersEntryInEitherFieldConvertsTheOtherOnce)
{
    makeLines();
    field("QtyPerUnitOfMeasure")->SetAsFloat(12);
    // The handlers of a document screen: the quantity converts under the screen's flag, the base quantity only
    // while the flag is clear.
    int quantityChanges = 0, baseChanges = 0;
    // The handlers are attached after the factor is set and count their calls, which shows how
    // often one entry travels between the two fields.
    field("Qty")->OnChange = TFieldNotifyEvent([&](TField *f) {
        ++quantityChanges;
        CalcBaseQuantity(f, busy);
    });
    field("Qty_base")->OnChange = TFieldNotifyEvent([&](TField *f) {
        ++baseChanges;
        // The flag is set when CalcBaseQuantity is the one writing this field. Converting back
        // then would write the quantity again and could start the next round.
        if (busy) return;
        busy = true;
        CalcQuantyFromBase(f);
        busy = false;
    });
    // The quantity's handler converts 3 * 12 and writes 36 with the flag set; the base field's
    // handler counts that change and returns. One change on each side.
    field("Qty")->SetAsFloat(3);
    EXPECT_DOUBLE_EQ(value("Qty_base"), 36);
    EXPECT_EQ(quantityChanges, 1);
    EXPECT_EQ(baseChanges, 1);
    // The other way round: the base handler sets the flag and writes 60 / 12 = 5, the quantity's
    // handler runs, and CalcBaseQuantity returns at once because of the flag. The 60 the user
    // typed is not written again.
    field("Qty_base")->SetAsFloat(60);
    EXPECT_DOUBLE_EQ(value("Qty"), 5);
    EXPECT_DOUBLE_EQ(value("Qty_base"), 60);
    EXPECT_EQ(quantityChanges, 2);
    EXPECT_EQ(baseChanges, 2);
    EXPECT_FALSE(busy);
}

TEST_F(LineQuantitiesTest, ChangingTheQuantityWhileTheConversionRunsDoesNothing)
{
    makeLines();
    field("QtyPerUnitOfMeasure")->SetAsFloat(12);
    field("Qty")->OnChange = TFieldNotifyEvent([&](TField *f) { CalcBaseQuantity(f, busy); });
    // The base field's own reaction changes the quantity while its conversion still runs.
    bool changedInside = false;
    field("Qty_base")->OnChange = TFieldNotifyEvent([&](TField *) {
        // Limits the reaction to one inner change, so the handler could not go on for ever if the
        // flag failed.
        if (changedInside) return;
        changedInside = true;
        EXPECT_TRUE(busy);
        field("Qty")->SetAsFloat(5);
    });
    // The outer call writes 3 * 12 = 36, and during that write the quantity becomes 5. The inner
    // CalcBaseQuantity finds the flag set and leaves 36 in place; had it converted, the base
    // quantity would be 60. The outer call then clears the flag.
    field("Qty")->SetAsFloat(3);
    EXPECT_TRUE(changedInside);
    EXPECT_DOUBLE_EQ(value("Qty"), 5);
    EXPECT_DOUBLE_EQ(value("Qty_base"), 36) << "the inner change converts nothing";
    EXPECT_FALSE(busy);

    // A flag the caller set already: nothing happens and the flag stays.
    field("Qty")->OnChange = TFieldNotifyEvent();
    // No handler is attached any more, so this assignment converts nothing by itself and the
    // direct call below is the only possible cause of a change to 24.
    field("Qty")->SetAsFloat(2);
    busy = true;
    CalcBaseQuantity(field("Qty"), busy);
    EXPECT_DOUBLE_EQ(value("Qty_base"), 36);
    // CalcBaseQuantity clears only a flag it has set itself; one set by the caller remains the
    // caller's to clear.
    EXPECT_TRUE(busy);
}

TEST_F(LineQuantitiesTest, AFailedConversionIsLoggedUnderItsNameRaisedAgainAndClearsTheFlag)
{
    makeLines();
    field("QtyPerUnitOfMeasure")->SetAsFloat(12);
    field("Qty")->SetAsFloat(3);
    lines.Post();   // browsing: the base field cannot be written
    // The quantity can still be read, so the failure comes from writing the base field, after the
    // flag was set. If the flag stayed set on this path, later entries in the line would no longer
    // convert.
    EXPECT_THROW(CalcBaseQuantity(field("Qty"), busy), Exception);
    EXPECT_FALSE(busy);
    EXPECT_EQ(logged.size(), 1);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("[Процедура]: CalcBaseQuantity"))) << errorLog().toStdString();
    EXPECT_TRUE(field("Qty_base")->IsNull());
}

TEST_F(LineQuantitiesTest, AFactorOrResultOutOfRangeIsLoggedRaisedAndLeavesTheOtherField)
{
    makeLines();
    struct TCase {
        const char *label;
        // 1e300 * 1e300 and 1e300 / 1e-300 are both 1e600, above the largest double of about
        // 1.8e308. A negative factor is refused although -36 could be stored.
        const char *changed;   // "Qty" converts to the base, "Qty_base" back
        double value, factor;
    } cases[] = {
        {"a negative factor", "Qty", 3, -12},
        {"a product beyond the doubles", "Qty", 1e300, 1e300},
        {"back: a negative factor", "Qty_base", 36, -12},
        {"back: a quotient beyond the doubles", "Qty_base", 1e300, 1e-300},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Compares the characters; == on the two const char pointers would compare addresses.
        const bool toBase = QLatin1String(c.changed) == QLatin1String("Qty");
        const char *other = toBase ? "Qty_base" : "Qty";
        // The opposite field starts at 7 and must still hold it after the exception, so the result
        // has to be checked before anything is written.
        field(other)->SetAsFloat(7);
        field("QtyPerUnitOfMeasure")->SetAsFloat(c.factor);
        field(c.changed)->SetAsFloat(c.value);
        logged.clear();
        if (toBase)
            EXPECT_THROW(CalcBaseQuantity(field(c.changed), busy), Exception);
        else
            EXPECT_THROW(CalcQuantyFromBase(field(c.changed)), Exception);
        EXPECT_FALSE(busy);
        EXPECT_EQ(logged.size(), 1);
        EXPECT_DOUBLE_EQ(value(other), 7);
    }
    // The file collects the entries of all cases, so one look after the loop is enough for the
    // name of the way back.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("[Процедура]: CalcQuantyFromBase"))) << errorLog().toStdString();
}

namespace {

// The currency factor against a scripted server that answers each currency's rate from `rates` (a currency not
// in it has none: -1).
class CurrencyFactorTest : public QuantitiesFolderTest {
protected:
    void SetUp() override
    {
        QuantitiesFolderTest::SetUp();
        // LocalData is global, so each test starts from a fresh one and TearDown resets it again.
        LocalData = TLocalData();
        LocalData.CompanyID = QStringLiteral("1");
        QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The port is known only once the server member exists. The settings file, the published
        // methods and their answers all have to be ready before SetUpRemoteCon connects.
        f.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(server.Port()).toUtf8());
        f.close();
        for (const char *m : {"GetSessionId", "GetCurrencyRate"}) server.Publish(ServerMethod(ServerMethodIndex(m)));
        server.On(QStringLiteral("GetSessionId"),
                  [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, QStringLiteral("S1")); });
        server.On(QStringLiteral("GetCurrencyRate"), [this](const TScriptedServer::TCall &call) {
            // The test replaces `rates` between cases under the same mutex, so an answer sees
            // either the old table or the new one.
            std::lock_guard lock(mu);
            const QString currency = call.Params.at(0).toString();
            const bool known = rates.contains(currency);
            return TScriptedServer::Answer({kUndefined, kUndefined, kUndefined, known ? rates[currency] : 0.0},
                                           known ? 0 : -1);
        });
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
    }
    void TearDown() override
    {
        // The connection is dropped first, while the scripted server and the log still exist.
        dm.reset();
        LocalData = TLocalData();
        QuantitiesFolderTest::TearDown();
    }

    TScriptedServer server;
    std::unique_ptr<TDM> dm;
    std::mutex mu;
    QHash<QString, double> rates;
};

}   // namespace

TEST_F(CurrencyFactorTest, TheFactorIsTheRateOfOneCurrencyOverTheOtherAndOneWhenARateIsMissing)
{
    // The first currency's rate is divided by the second's: 2 / 0.5 = 4. NaN needs a check of its
    // own, since comparing it with 0 is false either way. An infinite second rate and 1e-300 /
    // 1e300 would both end as a factor of 0, which would wipe out an amount; they give 1 and a log
    // entry instead.
    struct TCase {
        const char *label;
        QHash<QString, double> rates;
        double factor;
        bool logs;
    } cases[] = {
        {"2 over 0.5", {{"USD", 2}, {"EUR", 0.5}}, 4, false},
        {"the same rate", {{"USD", 1.8}, {"EUR", 1.8}}, 1, false},
        {"0.5 over 2", {{"USD", 0.5}, {"EUR", 2}}, 0.25, false},
        {"no rate of the second", {{"USD", 2}}, 1, true},
        {"no rate of the first", {{"EUR", 0.5}}, 1, true},
        {"a rate 0 of the second", {{"USD", 2}, {"EUR", 0}}, 1, true},
        {"a rate 0 of the first", {{"USD", 0}, {"EUR", 0.5}}, 1, true},
        {"a negative rate of the first", {{"USD", -2}, {"EUR", 0.5}}, 1, true},
        {"a negative rate of the second", {{"USD", 2}, {"EUR", -0.5}}, 1, true},
        {"a rate that is no number", {{"USD", std::nan("")}, {"EUR", 0.5}}, 1, true},
        {"an infinite rate of the first", {{"USD", HUGE_VAL}, {"EUR", 0.5}}, 1, true},
        {"an infinite rate of the second", {{"USD", 2}, {"EUR", -HUGE_VAL}}, 1, true},
        {"a quotient beyond the doubles", {{"USD", 1e300}, {"EUR", 1e-300}}, 1, true},
        {"a quotient below the doubles", {{"USD", 1e-300}, {"EUR", 1e300}}, 1, true},
    };
    const TDateTime date = EncodeDate(2024, 5, 17);
    for (const TCase &c : cases) {
        {
            // The lock ends with this block, before the factor is requested. Held any longer, it
            // would block the server's answer, which takes the same mutex, while the test waits
            // for that answer.
            std::lock_guard lock(mu);
            rates = c.rates;
        }
        logged.clear();
        EXPECT_DOUBLE_EQ(GetCurrencyFactor(QStringLiteral("USD"), QStringLiteral("EUR"), date), c.factor) << c.label;
        EXPECT_EQ(logged.size(), c.logs ? 1 : 0) << c.label;
    }
    EXPECT_TRUE(errorLog().contains(QStringLiteral("[Процедура]: GetCurrencyFactor"))) << errorLog().toStdString();
    // Each factor asks for the first currency, then the second, of rate kind 1 on the date given.
    const QList<TScriptedServer::TCall> sent = server.Calls(QStringLiteral("GetCurrencyRate"));
    // Stops the test before the list is indexed. The first two calls belong to the first case,
    // where both rates exist.
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent[0].Params.at(0).toString(), QStringLiteral("USD"));
    EXPECT_EQ(sent[1].Params.at(0).toString(), QStringLiteral("EUR"));
    for (const TScriptedServer::TCall &call : sent) {
        // The date travels as CBOR, so it is converted back to a variant before it is compared;
        // date and rate kind are checked for the calls of all cases, not only the first two.
        EXPECT_DOUBLE_EQ(CborToVariant(call.Params.at(1)).ToDateTime().Value, date.Value);
        EXPECT_EQ(call.Params.at(2).toInteger(), 1);
    }
}

}
