/*
 * Exercises dataset fields: converting text, numbers and dates, formatting them for display,
 * refusing bad values and finding fields by name. Many tests take a dataset from TypedDataSet that
 * is already inserting, so they can write to a field at once; those that need posted rows call
 * MakeDataSet. Case tables pair an input with the expected text, value or message, and loops whose
 * cases may raise or post build a new dataset for each case, so no state carries over. Two error
 * types are kept apart: EDatabaseError for values a field refuses, and EConvertError for text that
 * does not read as a number or date.
 */
#include "DataTestUtil.h"

#include <QtCore/QBuffer>
#include <gtest/gtest.h>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FieldTestUnit {

namespace {

// Gives one field of each tested type under a short name that the case tables refer to. The
// dataset comes back in insert state with its first record not yet posted, so callers can write at
// once but must call Post themselves to store it.
std::unique_ptr<TClientDataSet> TypedDataSet()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef("S", TFieldType::ftWideString, 20);
    ds->AddFieldDef("I", TFieldType::ftInteger);
    ds->AddFieldDef("W", TFieldType::ftSmallint);
    ds->AddFieldDef("F", TFieldType::ftFloat);
    ds->AddFieldDef("C", TFieldType::ftCurrency);
    ds->AddFieldDef("B", TFieldType::ftBCD);
    ds->AddFieldDef("L", TFieldType::ftBoolean);
    ds->AddFieldDef("D", TFieldType::ftDate);
    ds->AddFieldDef("T", TFieldType::ftTime);
    ds->AddFieldDef("DT", TFieldType::ftDateTime);
    ds->AddFieldDef("M", TFieldType::ftMemo);
    ds->AddFieldDef("X", TFieldType::ftBlob);
    ds->CreateDataSet();
    ds->Append();
    return ds;
}

// The input is written to the field, asString is expected both before and after Post, and
// displayText is expected once displayFormat is set. An empty format stands for the field's
// default text. Example: "12.34567" in the BCD field is kept to four decimals, so it reads back as
// "12.3457", and the format "0.00" then shows "12.35".
struct TextCase {
    const char *field;
    const char *input;      // written with SetAsString
    const char *asString;   // read back
    const char *displayFormat;
    const char *displayText;
};

// Text in, value kept in the field's type, text out (with and without a display format).
const TextCase kTexts[] = {
    {"S", "Кирилица", "Кирилица", "", "Кирилица"},
    {"I", " 42 ", "42", "", "42"},
    {"I", "1234567", "1234567", "#,##0", "1 234 567"},
    {"F", "2.5", "2.5", "0.00", "2.50"},
    {"F", "-0.125", "-0.125", "", "-0.125"},
    {"B", "12.34567", "12.3457", "0.00", "12.35"},
    {"L", "True", "True", "", "True"},
    {"L", "f", "False", "", "False"},
    {"L", "tR", "True", "", "True"},
    {"D", "05.01.2024", "05.01.2024", "yyyy-mm-dd", "2024-01-05"},
    {"D", "2024-01-05", "05.01.2024", "", "05.01.2024"},
    {"T", "13:45:10", "13:45:10", "hh:nn", "13:45"},
    {"DT", "05.01.2024 08:30:00", "05.01.2024 08:30:00", "dd.mm.yy hh:nn", "05.01.24 08:30"},
    {"M", "ред 1\r\nред 2", "ред 1\r\nред 2", "", "ред 1\r\nред 2"},
};

// Runs each row of kTexts through write, format, read and Post. The cases also fix the accepted
// input forms: " 42 " loses its spaces in an integer field, and "2024-01-05" is taken as a date
// but reads back in the default form "05.01.2024".
TEST(Field, TextRoundTrips)
{
    for (const TextCase &c : kTexts) {
        auto ds = TypedDataSet();
        TField *f = ds->FieldByName(c.field);
        f->SetAsString(QString::fromUtf8(c.input));
        // The format is set after the value is written and must affect DisplayText alone: 2.5
        // under "0.00" displays as "2.50" while AsString stays "2.5".
        f->SetDisplayFormat(QString::fromUtf8(c.displayFormat));
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << c.field << " " << c.input;
        EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.displayText)) << c.field << " " << c.input;
        ds->Post();   // survives the store
        // The same field pointer is read again, now from the posted record instead of the insert
        // buffer.
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << c.field << " " << c.input;
    }
}

// Text uses the display format as long as no edit format is set. The first check compares the two
// texts with each other, so it does not depend on how the format is rendered; with "0.0" set,
// 1234.5 must come out ungrouped.
TEST(Field, EditFormatFallsBackToDisplayFormat)
{
    auto ds = TypedDataSet();
    TField *f = ds->FieldByName("F");
    f->SetAsFloat(1234.5);
    f->SetDisplayFormat("#,##0.00,");
    EXPECT_EQ(f->Text(), f->DisplayText());
    f->SetEditFormat("0.0");
    EXPECT_EQ(f->Text(), "1234.5");
}

// The value is a Variant so that a number such as 70000 can be tried as well as text. The fragment
// is searched for within the message, so a row can leave part of the wording open, as the 'W' row
// does.
struct BadCase {
    const char *field;
    Variant value;
    const char *fragment;   // the message names the field and the value
};

// Covers text that does not parse, a day that does not exist (31 February) and a number out of
// range: 70000 is above 32767, the largest value of a 16-bit smallint.
TEST(Field, BadValuesRaiseNamingTheFieldAndKeepTheOldValue)
{
    const BadCase cases[] = {
        {"I", Variant("abc"), "'abc' is not a valid integer value for field 'I'"},
        {"W", Variant(70000), "field 'W'"},
        {"F", Variant("1,5x"), "'1,5x' is not a valid floating point value for field 'F'"},
        {"D", Variant("31.02.2024"), "for field 'D'"},
        {"L", Variant("maybe"), "'maybe' is not a valid boolean value for field 'L'"},
    };
    for (const BadCase &c : cases) {
        auto ds = TypedDataSet();
        TField *f = ds->FieldByName(c.field);
        // The field has to start Null, or the IsNull check after the refused write would not show
        // that the old value was kept.
        ASSERT_TRUE(f->IsNull());
        try {
            f->SetValue(c.value);
            ADD_FAILURE() << c.field << " accepted a bad value";
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.fragment))) << e.Message().toStdString();
        }
        EXPECT_TRUE(f->IsNull()) << c.field;
        // The dataset is still inserting here, but neither Append nor a refused write may mark the
        // record as modified.
        EXPECT_FALSE(ds->Modified());
    }
}

// A text field read as a number or a date: text that does not read raises the run-time's conversion error.
TEST(Field, TextReadAsNumberOrDateRaisesConvertError)
{
    // Three expected results cover five getters: asFloat serves AsFloat and AsCurrency, asInteger
    // serves AsInteger and AsLargeInt, and asDateTime serves AsDateTime. "1e999" is well formed
    // but beyond the range of a double, so it has to raise instead of reading as infinity.
    struct Case {
        const char *text;
        const char *asFloat;   // error message, or "" when it reads
        const char *asInteger;
        const char *asDateTime;
    } cases[] = {
        {"abc", "'abc' is not a valid floating point value", "'abc' is not a valid integer value",
         "'abc' is not a valid date and time"},
        {"12.5", "", "'12.5' is not a valid integer value", ""},   // a date: 12 May of this year
        {"", "'' is not a valid floating point value", "'' is not a valid integer value",
         "'' is not a valid date and time"},
        {"05.01.2024", "'05.01.2024' is not a valid floating point value", "'05.01.2024' is not a valid integer value",
         ""},
        {"1e999", "'1e999' is not a valid floating point value", "'1e999' is not a valid integer value",
         "'1e999' is not a valid date and time"},
    };
    // Runs one getter. With an empty expected text it must not throw; otherwise it must throw
    // EConvertError with exactly that message. The second handler turns another exception type
    // into a reported failure, so the remaining cases still run.
    auto expectRead = [](const char *text, const char *expected, const std::function<void()> &read) {
        if (!*expected) {
            EXPECT_NO_THROW(read()) << text;
            return;
        }
        try {
            read();
            ADD_FAILURE() << text << " was read";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(expected));
        } catch (const std::exception &e) {
            ADD_FAILURE() << text << ": not a conversion error: " << e.what();
        }
    };
    for (const Case &c : cases) {
        auto ds = TypedDataSet();
        // String and memo fields must behave alike.
        for (const char *name : {"S", "M"}) {
            TField *f = ds->FieldByName(name);
            // Writing "" stores an empty text, not Null. That is why the empty case raises on
            // reading, while a Null field reads as zero.
            f->SetAsString(QString::fromUtf8(c.text));
            expectRead(c.text, c.asFloat, [f] { (void)f->AsFloat(); });
            expectRead(c.text, c.asFloat, [f] { (void)f->AsCurrency(); });
            expectRead(c.text, c.asInteger, [f] { (void)f->AsInteger(); });
            expectRead(c.text, c.asInteger, [f] { (void)f->AsLargeInt(); });
            expectRead(c.text, c.asDateTime, [f] { (void)f->AsDateTime(); });
        }
    }
}

// The cases agree with looking at the first character alone, in either case: "yes" is true, while
// " true" is false because it starts with a space. This is looser than writing text into a boolean
// field, where "yes" is refused.
TEST(Field, TextReadAsBooleanIsTrueForTOrYAndNeverRaises)
{
    struct Case {
        const char *text;
        bool value;
    } cases[] = {
        {"True", true}, {"t", true}, {"yes", true}, {"Y", true},  {"да", false},    {"False", false},
        {"no", false},  {"", false}, {"x", false},  {"1", false}, {" true", false},
    };
    // One dataset serves all rows, because these reads do not raise and each row overwrites the
    // text before it.
    auto ds = TypedDataSet();
    TField *s = ds->FieldByName("S");
    for (const Case &c : cases) {
        s->SetAsString(QString::fromUtf8(c.text));
        EXPECT_EQ(s->AsBoolean(), c.value) << c.text;
    }
    s->Clear();
    EXPECT_FALSE(s->AsBoolean());
}

// Text written into a date, time or date-time field that is no date: the run-time's conversion error (not the
// dataset's), whether written as the value's text or typed; the old value stays and the record is not modified.
TEST(Field, TextThatIsNoDateRaisesConvertErrorInDateFields)
{
    // The wording of the message follows the type of the field: "date" for D, "time" for T and
    // "date and time" for DT.
    struct Case {
        const char *field;
        const char *text;
        const char *message;
    } cases[] = {
        {"D", "abc", "'abc' is not a valid date"},
        {"D", "31.02.2024", "'31.02.2024' is not a valid date"},
        {"DT", "xyz", "'xyz' is not a valid date and time"},
        {"DT", "05.01.2024 25:00", "'05.01.2024 25:00' is not a valid date and time"},
        {"T", "noon", "'noon' is not a valid time"},
    };
    for (const Case &c : cases) {
        // Each text goes in twice, through SetAsString and through SetText, and both ways must
        // raise the same error.
        for (bool typed : {false, true}) {
            auto ds = TypedDataSet();
            ds->Post();
            ds->Edit();
            TField *f = ds->FieldByName(c.field);
            // The value has a whole day and a quarter of a day (06:00), so date, time and
            // date-time fields each get a non-empty text to compare with later.
            const TDateTime old(45300.25);
            f->SetAsDateTime(old);
            // Posting the old value and editing again resets Modified. Without this the write of
            // the old value would itself have marked the record, and the check after the refused
            // text could not hold.
            ds->Post();
            ds->Edit();
            const QString before = f->AsString();
            ASSERT_FALSE(before.isEmpty());
            try {
                if (typed)
                    f->SetText(QString::fromUtf8(c.text));
                else
                    f->SetAsString(QString::fromUtf8(c.text));
                ADD_FAILURE() << c.field << " took " << c.text;
            } catch (const EConvertError &e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
            } catch (const std::exception &e) {
                ADD_FAILURE() << c.field << " " << c.text << ": not a conversion error: " << e.what();
            }
            EXPECT_EQ(f->AsString(), before) << c.field << " " << c.text;
            EXPECT_FALSE(ds->Modified()) << c.field << " " << c.text;
        }
    }
    // A date text is still taken, and an empty text clears the field.
    auto ds = TypedDataSet();
    ds->FieldByName("D")->SetAsString("05.01.2024");
    EXPECT_EQ(ds->FieldByName("D")->AsString(), QStringLiteral("05.01.2024"));
    // The date written just before makes this meaningful: the field goes from a value to Null, not
    // from Null to Null.
    ds->FieldByName("D")->SetAsString("");
    EXPECT_TRUE(ds->FieldByName("D")->IsNull());
}

// A non-empty text is accepted if it is a beginning of "true" or "false" in any case. "Fals" gives
// False, but "truex" is too long, and "1", "0" and "yes" are refused. The refusal is an
// EDatabaseError, unlike the EConvertError of the date fields.
TEST(Field, BooleanFieldTakesPrefixesOfTrueAndFalseAndRefusesOtherText)
{
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        // 1 True, 0 False, -1 refused
        {"T", 1},    {"tr", 1}, {"TRUE", 1}, {"true", 1},   {"f", 0},      {"Fals", 0}, {"FALSE", 0},
        {"yes", -1}, {"1", -1}, {"0", -1},   {"truex", -1}, {" true", -1}, {"x", -1},
    };
    for (const Case &c : cases) {
        auto ds = TypedDataSet();
        TField *l = ds->FieldByName("L");
        // Starts from True because a Null or False field would also read as false, and a value
        // lost by the refused write would then go unnoticed.
        l->SetAsBoolean(true);
        if (c.value < 0) {
            try {
                l->SetAsString(QString::fromUtf8(c.text));
                ADD_FAILURE() << c.text << " was taken";
            } catch (const EDatabaseError &e) {
                EXPECT_EQ(
                    e.Message(),
                    QStringLiteral("'%1' is not a valid boolean value for field 'L'").arg(QString::fromUtf8(c.text)));
            } catch (const std::exception &e) {
                ADD_FAILURE() << c.text << ": not a database error: " << e.what();
            }
            EXPECT_TRUE(l->AsBoolean()) << c.text;   // the old value stays
            continue;
        }
        // Sets the opposite of the expected result first, so the final value can only come from
        // the typed text. For "tr" the field is set to False and must end up True.
        l->SetAsBoolean(c.value == 0);
        l->SetText(QString::fromUtf8(c.text));   // typed text goes the same way
        EXPECT_EQ(l->AsBoolean(), c.value == 1) << c.text;
    }
    auto ds = TypedDataSet();
    ds->FieldByName("L")->SetAsString("t");
    ds->FieldByName("L")->SetAsString("");
    EXPECT_TRUE(ds->FieldByName("L")->IsNull());
}

// Name lookups must not return fields that have left the list. The test looks a name up twice,
// closes and reopens the dataset with new fields, then deletes a field directly.
TEST(Field, FieldByNameFollowsChangesOfTheFieldList)
{
    auto ds = MakeDataSet();
    const QString name = QStringLiteral("Price");
    TField *first = ds->FieldByName(name);
    EXPECT_EQ(ds->FieldByName(name), first);
    // The records are taken before Close so that the dataset can be refilled from them. The
    // pointer in first belongs to the old field list and is not used after Close.
    const Variant data = ds->Data();
    ds->Close();
    EXPECT_EQ(ds->FindField(name), nullptr);
    ds->SetData(data);   // opens with new fields
    TField *second = ds->FieldByName(name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->DataSet(), ds.get());
    EXPECT_EQ(second->AsFloat(), 1.5);
    delete second;   // a field freed on its own leaves the list
    EXPECT_EQ(ds->FindField(name), nullptr);
}

// Field names found without regard to case, by a text or by a Latin-1 literal, in a list of many fields, one of a
// name that only a Cyrillic text matches, and two fields of one name (the first in the list answers); the answers
// follow the list as fields leave it.
TEST(Field, FieldsAreFoundByNameWithoutRegardToCaseAndFollowTheList)
{
    TClientDataSet ds;
    // Positions matter below: the integer fields take 0 to 39 and the two fields of the same name
    // take 40 and 41.
    for (int i = 0; i < 40; ++i) ds.AddFieldDef(QStringLiteral("Field_%1").arg(i), TFieldType::ftInteger);
    ds.AddFieldDef(QStringLiteral("Amount_LCY"), TFieldType::ftFloat);
    ds.AddFieldDef(QStringLiteral("AMOUNT_lcy"), TFieldType::ftFloat);   // a second of the same name
    ds.CreateDataSet();
    // This is a copy of the list, so its positions stay fixed when fields are deleted later. The
    // entries of deleted fields then dangle and must not be used.
    const QList<TField *> fields = ds.Fields();
    ASSERT_EQ(fields.size(), 42);
    struct Case {
        QString name;
        int field;   // index in the list, -1: none
    } cases[] = {{QStringLiteral("field_0"), 0},    {QStringLiteral("FIELD_39"), 39},
                 {QStringLiteral("Field_17"), 17},  {QStringLiteral("amount_lcy"), 40},
                 {QStringLiteral("Amount_LC"), -1}, {QStringLiteral("Field_40"), -1},
                 {QStringLiteral("Field_1 "), -1},  {QString(), -1},
                 {QStringLiteral("Fiеld_1"), -1}};   // a Cyrillic "е"
    for (const Case &c : cases) {
        TField *want = c.field < 0 ? nullptr : fields[c.field];
        EXPECT_EQ(ds.FindField(c.name), want) << c.name.toStdString();
        // toLatin1 puts a question mark in place of characters that Latin-1 lacks. The comparison
        // below therefore skips the Latin-1 lookup for the Cyrillic name. The view does not own
        // its bytes, so the array must stay alive during the calls.
        const QByteArray latin1 = c.name.toLatin1();
        if (c.name == QString::fromLatin1(latin1))
            EXPECT_EQ(ds.FindField(QLatin1StringView(latin1)), want) << c.name.toStdString();
        if (want) {
            EXPECT_EQ(ds.FieldByName(c.name), want);
        } else {
            EXPECT_THROW(ds.FieldByName(c.name), EDatabaseError) << c.name.toStdString();
            // This runs for the Cyrillic name too: its converted form, with a question mark, is
            // not a field name either.
            EXPECT_THROW(ds.FieldByName(QLatin1StringView(latin1)), EDatabaseError);
        }
    }
    // A Latin-1 character other than ASCII equals no ASCII letter.
    EXPECT_EQ(ds.FindField(QLatin1StringView("Fi\xe9ld_1")), nullptr);
    EXPECT_EQ(ds.FindField(QLatin1StringView("field_1\xb5")), nullptr);
    delete fields[17];   // leaves the list
    EXPECT_EQ(ds.FindField(QLatin1StringView("FIELD_17")), nullptr);
    EXPECT_EQ(ds.FindField(QStringLiteral("field_18")), fields[18]);
    delete fields[40];   // the second of the name answers now
    EXPECT_EQ(ds.FindField(QLatin1StringView("amount_lcy")), fields[41]);
    EXPECT_EQ(ds.FindField(QStringLiteral("Amount_Lcy")), fields[41]);

    // A field whose name is not ASCII: every name is compared as text then.
    TClientDataSet cyr;
    cyr.AddFieldDef(QStringLiteral("Цена"), TFieldType::ftFloat);
    cyr.AddFieldDef(QStringLiteral("Qty"), TFieldType::ftFloat);
    cyr.CreateDataSet();
    EXPECT_EQ(cyr.FindField(QStringLiteral("цЕНА")), cyr.Fields()[0]);
    EXPECT_EQ(cyr.FindField(QLatin1StringView("QTY")), cyr.Fields()[1]);
    EXPECT_EQ(cyr.FindField(QLatin1StringView("Price")), nullptr);
}

// Reads the same field objects while browsing, editing, showing another row and inserting. Each
// state must supply the values of its own record.
TEST(Field, NumbersReadTheActiveRecordInEveryState)
{
    auto ds = MakeDataSet();
    TField *price = ds->FieldByName("Price");
    TField *id = ds->FieldByName("Id");
    TField *made = ds->FieldByName("Made");
    EXPECT_EQ(price->AsFloat(), 1.5);
    EXPECT_EQ(id->AsFloat(), 1.0);
    EXPECT_EQ(id->AsInteger(), 1);
    EXPECT_EQ(made->AsFloat(), 0.0);   // Null
    ds->Edit();
    price->SetAsFloat(7.25);
    made->SetAsDateTime(TDateTime(45000.5));
    EXPECT_EQ(price->AsFloat(), 7.25);   // the edit buffer
    EXPECT_EQ(made->AsDateTime().Value, 45000.5);
    EXPECT_EQ(made->AsFloat(), 45000.5);
    // 7.25 gives 7 whether it is cut or rounded, so this check does not settle how halves are
    // treated.
    EXPECT_EQ(price->AsInteger(), 7);   // a float read as an integer goes the general way
    ds->Cancel();
    EXPECT_EQ(price->AsFloat(), 1.5);
    {
        // The row number counts from zero: 2 selects the third record, with Id 3 and Price 4.5.
        // The inner block ends the scope before the Insert below.
        TDataSet::TDisplayRowScope row(ds.get(), 2);
        EXPECT_EQ(price->AsFloat(), 4.5);
        EXPECT_EQ(id->AsLargeInt(), 3);
    }
    ds->Insert();
    // The new record is still Null, so its fields read as zero and not as the values of the record
    // that was current before.
    EXPECT_EQ(price->AsFloat(), 0.0);
    EXPECT_EQ(id->AsInteger(), 0);
    ds->Cancel();
}

// MakeDataSet leaves the dataset browsing, so the first write must fail and keep 1.5.
TEST(Field, WriteOutsideEditOrInsertRaisesNamingTheField)
{
    auto ds = MakeDataSet();
    try {
        ds->FieldByName("Price")->SetAsFloat(3);
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "Cannot modify field 'Price': dataset 'cdsTest' is not in edit or insert mode");
    }
    EXPECT_EQ(ds->FieldByName("Price")->AsFloat(), 1.5);
    ds->FieldByName("Price")->SetReadOnly(true);
    // Edit mode is entered first so that the second refusal can only come from the read-only flag.
    ds->Edit();
    EXPECT_THROW(ds->FieldByName("Price")->SetAsFloat(3), EDatabaseError);
}

TEST(Field, NullReadsAsZeroAndEmptyTextClears)
{
    auto ds = TypedDataSet();
    EXPECT_EQ(ds->FieldByName("I")->AsInteger(), 0);
    EXPECT_EQ(ds->FieldByName("F")->AsFloat(), 0.0);
    EXPECT_EQ(ds->FieldByName("S")->AsString(), "");
    EXPECT_FALSE(ds->FieldByName("L")->AsBoolean());
    ds->FieldByName("I")->SetAsInteger(5);
    // Empty text has two meanings: it clears an integer field, but in a string field it is stored
    // as a value, and only Clear makes that field Null.
    ds->FieldByName("I")->SetText("");
    EXPECT_TRUE(ds->FieldByName("I")->IsNull());
    ds->FieldByName("S")->SetAsString("");   // an empty text is a value, not Null
    EXPECT_FALSE(ds->FieldByName("S")->IsNull());
    ds->FieldByName("S")->Clear();
    EXPECT_TRUE(ds->FieldByName("S")->IsNull());
}

// The old value survives repeated posts: after "Първа" and "Втора" it is still "Име 1". Merging
// the change log makes the current value the new original, and a record just appended has no old
// value at all.
TEST(Field, OldValueIsTheOriginalUntilTheLogIsMerged)
{
    auto ds = MakeDataSet();
    TField *name = ds->FieldByName("Name");
    ds->Edit();
    name->SetAsString("Първа");
    EXPECT_EQ(name->OldValue().ToString(), "Име 1");
    ds->Post();
    ds->Edit();
    name->SetAsString("Втора");
    ds->Post();
    EXPECT_EQ(name->OldValue().ToString(), "Име 1");
    ds->MergeChangeLog();
    EXPECT_EQ(name->OldValue().ToString(), "Втора");
    ds->Append();
    EXPECT_TRUE(name->OldValue().IsNull());
}

TEST(Field, TextHandlersReplaceTheFieldsOwnText)
{
    auto ds = MakeDataSet();
    TField *id = ds->FieldByName("Id");
    const QStringList items{"a", "b", "c"};
    // Shows the number as an item of the list, and falls back to the plain number when it is
    // outside 0 to 2. It reads through AsString, not DisplayText, which would call this handler
    // again.
    id->OnGetText = TFieldGetTextEvent([&](TField *f, QString &text, bool) {
        const int n = f->AsInteger();
        text = n >= 0 && n < items.size() ? items[n] : f->AsString();
    });
    // Turns typed text back into a position, ignoring spaces around it: " b " gives 1. indexOf
    // returns -1 for an unknown text, so "x" stores -1. It writes through SetAsInteger because
    // SetText would come back here.
    id->OnSetText =
        TFieldSetTextEvent([&](TField *f, const QString &t) { f->SetAsInteger(int(items.indexOf(t.trimmed()))); });
    ds->Edit();
    id->SetAsInteger(2);
    EXPECT_EQ(id->DisplayText(), "c");
    id->SetText(" b ");
    EXPECT_EQ(id->AsInteger(), 1);
    id->SetText("x");
    EXPECT_EQ(id->AsInteger(), -1);
}

// Moving Price to the front pushes Id to position 1. The field must still read its own column,
// since its place in the list is not the place of its data.
TEST(Field, IndexMovesTheFieldAndKeepsValues)
{
    auto ds = MakeDataSet();
    TField *price = ds->FieldByName("Price");
    price->SetIndex(0);
    EXPECT_EQ(ds->Fields()[0], price);
    EXPECT_EQ(price->Index(), 0);
    EXPECT_EQ(ds->Fields()[1]->FieldName(), "Id");
    EXPECT_EQ(price->AsFloat(), 1.5);
}

TEST(Field, BlobStreamsKeepEveryByte)
{
    auto ds = TypedDataSet();
    QByteArray bytes;
    // All 256 byte values are used, so a stop at a zero byte or a conversion to text would show up
    // as a difference.
    for (int i = 0; i < 256; ++i) bytes.append(char(i));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    ds->FieldByName("X")->LoadFromStream(&in);
    ds->Post();
    QByteArray out;
    QBuffer ob(&out);
    ob.open(QIODevice::WriteOnly);
    ds->FieldByName("X")->SaveToStream(&ob);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(ds->FieldByName("X")->DisplayText(), "(BLOB)");
    EXPECT_THROW(ds->FieldByName("X")->LoadFromFile("/nonexistent/corvan/file.bin"), EFOpenError);
}

// The lookup ignores case. FindField answers nullptr for an unknown name, while FieldByName raises
// with the names of both the dataset and the field.
TEST(Field, FieldByNameIsCaseInsensitiveAndNamesMissingFields)
{
    auto ds = MakeDataSet();
    EXPECT_EQ(ds->FieldByName("price"), ds->FindField("PRICE"));
    EXPECT_EQ(ds->FindField("Nope"), nullptr);
    try {
        ds->FieldByName("Nope");
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "cdsTest: Field 'Nope' not found");
    }
}

}   // namespace

TEST(Field, FloatWrittenToIntegerFieldRoundsHalvesToEven)
{
    const struct {
        // A tie goes to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and negative numbers
        // mirror this. 2.4999 and 7.6 are no ties and go to the nearest integer.
        double in;
        int out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {7.6, 8}};
    auto ds = MakeDataSet(1);
    ds->Edit();
    for (const auto &c : cases) {
        ds->FieldByName(QStringLiteral("Id"))->SetAsFloat(c.in);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("Id"))->AsInteger(), c.out) << c.in;
    }
}
}
