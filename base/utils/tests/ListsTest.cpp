/*
 * Checks helpers for delimited strings, tagged text, character sets and variant arrays against
 * tables of inputs and expected results. A typical test loops over a local array of cases,
 * converts the narrow literals with u, calls the helper and streams the input into the failure
 * message, so that a failing row can be found. Helpers that edit a string in place get a fresh
 * copy for every row. The variant tests build nested arrays with arr and compare them as string
 * lists or as text, and the GetAllParams tests also watch the log through a TLogSpy.
 */
#include "base/utils/CommonUtilsLists.h"

#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/Variant.h"
#include "testkit/LogSpy.h"
#include "testkit/Print.h"
#include "testkit/Variants.h"

#include <gtest/gtest.h>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ListsTestUnit {

namespace {

// Lets the case tables hold plain pointers to UTF-8 literals, Cyrillic ones included, and convert
// them at the call. An expected "" also matches a returned QString(), because Qt compares null and
// empty strings as equal.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

}   // namespace

// The text after the last delimiter counts only if it holds more than blanks, so "a,b," gives 2,
// while the blank item inside "a,b, ,c" still counts and gives 4. Even an empty list or a lone
// delimiter gives 1, not 0. In "a#b##c" the single # is ordinary text, since the whole delimiter
// "##" must match.
TEST(DelimitedLists, ItemsCount)
{
    struct Case {
        const char *list, *delim;
        int count;
    };
    static const Case cases[] = {
        {"a,b,", ",", 2},   // trailing delimiter does not count
        {"a,,b", ",", 3},   // empty item in the middle counts
        {"", ",", 1},
        {"a, ", ",", 1},        // only blanks after the delimiter
        {"a,\t\r\n", ",", 1},   // control characters are blanks too
        {",", ",", 1},
        {",a", ",", 2},
        {"a,b, ,c", ",", 4},
        {"id;name;code", ";", 3},
        {"a##b##c", "##", 3},
        {"a#b##c", "##", 2},
        {"abc", "", 1},   // an empty delimiter never occurs
        {"a\r\nb\r\n", "\r\n", 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetItemsCountInList(u(c.list), u(c.delim)), c.count) << "'" << c.list << "' / '" << c.delim << "'";
}

TEST(DelimitedLists, ItemsCountIsNotLimitedTo16Bits)
{
    // 70000 copies of "x," and a final x make 70001 items, with the last at index 70000. A 16-bit
    // counter would wrap and report 70001 - 65536 = 4465.
    const QString list = QString(QStringLiteral("x,")).repeated(70000) + u'x';
    EXPECT_EQ(GetItemsCountInList(list, QStringLiteral(",")), 70001);
    EXPECT_EQ(GetItemAtPos(list, QStringLiteral(","), 70000), QStringLiteral("x"));
    // One past the last index must give an empty string; an index wrapped to 4465 would find an
    // "x" instead.
    EXPECT_EQ(GetItemAtPos(list, QStringLiteral(","), 70001), QString());
}

// Indexes start at 0, and one outside the list, negative or too large, gives an empty string
// instead of an error. The result alone therefore does not tell a missing item from an empty one:
// "id;name;code" at 3 and "a,,b" at 1 both give "".
TEST(DelimitedLists, ItemAtPosition)
{
    struct Case {
        const char *list, *delim;
        int index;
        const char *item;
    };
    static const Case cases[] = {
        {"id;name;code", ";", 0, "id"},
        {"id;name;code", ";", 1, "name"},
        {"id;name;code", ";", 2, "code"},
        {"id;name;code", ";", 3, ""},
        {"id;name;code", ";", 5, ""},
        {"id;name;code", ";", -1, ""},
        {"a#b", "#", 0, "a"},
        {" x ,y", ",", 0, " x "},   // blanks kept
        {"a,,b", ",", 1, ""},
        {"a,,b", ",", 2, "b"},
        {"a,b,", ",", 2, ""},
        {"whole", ",", 0, "whole"},
        {"whole", ",", 1, ""},
        {"a##b##c", "##", 2, "c"},
        {"abc", "", 0, "abc"},
        {"abc", "", 1, ""},
        {"една|две", "|", 1, "две"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetItemAtPos(u(c.list), u(c.delim), c.index), u(c.item)) << "'" << c.list << "' at " << c.index;
}

// The result is a zero-based index, or -1 when nothing matches. Trimming applies to the list items
// and to the sought text, so " C " finds "C" at 2. The search keeps to the items that
// GetItemsCountInList counts: "a,b," has 2, so its empty end is not found, while the empty list
// has 1 and matches "" at 0.
TEST(DelimitedLists, PositionOfItem)
{
    struct Case {
        const char *list, *delim, *item;
        int pos;
    };
    static const Case cases[] = {
        {"A, B ,C", ",", "B", 1},                                // both sides trimmed
        {"A, B ,C", ",", " C ", 2}, {"A, B ,C", ",", "b", -1},   // case-sensitive
        {"A, B ,C", ",", "D", -1},  {"a,b,a", ",", "a", 0},      // first match
        {"a,,b", ",", "", 1},       {"a,b,", ",", "", -1},       // the trailing empty item is not counted
        {"", ",", "", 0},           {"abc", "", "abc", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPosOfItem(u(c.list), u(c.delim), u(c.item)), c.pos) << "'" << c.list << "' for '" << c.item << "'";
}

// The index may go up to the item count, one more than the last counted item. In "a,b,c" the count
// is 3 and index 3 overwrites "c"; in "a,b," the count is 2 and index 2 fills the empty text after
// the last comma. Anything beyond that, or below 0, leaves the list as it was. The new item may
// differ in length from the old one, and an empty item keeps both delimiters around it.
TEST(DelimitedLists, SetItemAtPosition)
{
    struct Case {
        const char *list, *delim, *item;
        int index;
        const char *result;
    };
    static const Case cases[] = {
        {"a,b,c", ",", "X", 1, "a,X,c"},     {"a,b,c", ",", "X", 0, "X,b,c"}, {"a,b,c", ",", "X", 2, "a,b,X"},
        {"a,b,c", ",", "X", 3, "a,b,X"},   // index equal to the count replaces the last item
        {"a,b,c", ",", "X", 5, "a,b,c"},   // fewer items: unchanged
        {"a,b,c", ",", "X", -1, "a,b,c"},    {"a,b,", ",", "X", 2, "a,b,X"},   // the empty trailing item
        {"a,,c", ",", "X", 1, "a,X,c"},      {"", ",", "X", 0, "X"},          {"a##bb##c", "##", "YY", 1, "a##YY##c"},
        {"a##bb##c", "##", "", 1, "a####c"},
    };
    for (const Case &c : cases) {
        // SetItemAtPos changes its argument, so the comparison reads this copy after the call.
        QString list = u(c.list);
        SetItemAtPos(list, u(c.delim), u(c.item), c.index);
        EXPECT_EQ(list, u(c.result)) << "'" << c.list << "' at " << c.index;
    }
}

// The two functions treat new matches in opposite ways. ChangeSeparator passes over the text once;
// rescanning its output would never end when "a" is replaced by "aa". RemoveAllSubString goes on
// until no match is left: "aabb" loses the inner "ab", becomes "ab" and then "".
TEST(DelimitedTexts, ChangeSeparatorAndRemoveSubString)
{
    EXPECT_EQ(ChangeSeparator(u("a,b,,c"), u(","), u(";")), u("a;b;;c"));
    EXPECT_EQ(ChangeSeparator(u("a##b##c"), u("##"), u("|")), u("a|b|c"));
    EXPECT_EQ(ChangeSeparator(u("a,b"), u(""), u(";")), u("a,b"));
    EXPECT_EQ(ChangeSeparator(u("aaa"), u("a"), u("aa")), u("aaaaaa"));        // replacements are not rescanned
    const QString longText = QString(QStringLiteral("ab,")).repeated(30000);   // beyond 65,535 characters
    EXPECT_EQ(ChangeSeparator(longText, u(","), u(";")), QString(QStringLiteral("ab;")).repeated(30000));

    struct Case {
        const char *s, *sub, *result;
    };
    // The order of removal shows in "ababa" without "aba": taking the match at the start leaves
    // "ba", while taking the one at the end would leave "ab".
    static const Case cases[] = {
        {"aabb", "ab", ""},   // removals that make new occurrences
        {"a-b-c", "-", "abc"},  {"xaxbx", "x", "ab"},    {"abcabc", "", "abcabc"},   // empty Sub changes nothing
        {"ababa", "aba", "ba"},                                                      // the first occurrence goes first
        {"aaabbb", "ab", ""},   {"hello", "z", "hello"},
    };
    for (const Case &c : cases) {
        QString s = u(c.s);
        RemoveAllSubString(s, u(c.sub));
        EXPECT_EQ(s, u(c.result)) << c.s << " without " << c.sub;
    }
}

// Fixes the result when one or both tags are missing, as well as the normal cut. "<abcdef" has
// seven characters: the copy starts after the open tag at index 1 and stops before index 7 - 2 =
// 5, which gives "abcd". Tags longer than one character are skipped whole, so "<<a>>" gives "a".
TEST(DelimitedTexts, TextInTags)
{
    struct Case {
        const char *text, *open, *close, *result;
    };
    static const Case cases[] = {
        {"<id>", "<", ">", "id"},
        {"x<name>y", "<", ">", "name"},
        {"<<a>>", "<<", ">>", "a"},
        {"<abcdef", "<", ">", "abcd"},     // no close tag: stops two characters before the end
        {"abcdef>", "[", ">", "abcdef"},   // no open tag: from the start
        {"abcdef", "[", "]", "abcd"},      // neither
        {">a<", "<", ">", ""},             // close before open
        {"<>", "<", ">", ""},
        {"", "<", ">", ""},
        {"abc", "", "c", "abc"},   // empty open tag: a start before the text copies from the first character
    };
    for (const Case &c : cases) EXPECT_EQ(GetTextInTags(u(c.text), u(c.open), u(c.close)), u(c.result)) << c.text;
}

// A section runs from [NAME] to [##NAME], and both markers must be present, otherwise the result
// is empty. Here [Options] and [##OPTIONS] differ in case and still form a pair. A line break
// inside the section comes back as one space.
TEST(DelimitedTexts, SectionsOfMarkedText)
{
    const QString text = u("[CDSMASTER]m[##CDSMASTER][Options]x=1\r\ny=2[##OPTIONS]");
    EXPECT_EQ(GetRefFieldsDescr(text, u("OPTIONS")), u("x=1 y=2"));   // markers found in any case
    EXPECT_EQ(GetRefFieldsDescr(text, u("CDSMASTER")), u("m"));
    EXPECT_EQ(GetRefFieldsDescr(text, u("CDSDETAIL")), QString());
    EXPECT_EQ(GetRefFieldsDescr(u("[OPTIONS]x=1"), u("OPTIONS")), QString());   // no closing marker
    EXPECT_EQ(GetRefFieldsDescr(u("[OPTIONS]Ключ=Стойност\r\nа=б[##OPTIONS]"), u("OPTIONS")),
              u("Ключ=Стойност а=б"));   // content keeps its case
    // Upper-casing ß gives the two letters SS, so a position found in an upper-cased copy would
    // lie one too far in the original text. The cut must still yield exactly "x".
    EXPECT_EQ(GetRefFieldsDescr(u("[ß][OPTIONS]x[##OPTIONS]"), u("OPTIONS")), u("x"));
}

// Coalesce looks at emptiness, not at blanks, so " " is kept as a value. AddMessageToString puts a
// blank line between two messages but adds none before the first. StringInArray compares exactly,
// with no trimming or case folding.
TEST(SmallTexts, CoalesceMessagesArraysAndPadding)
{
    EXPECT_EQ(Coalesce(u("a"), u("b")), u("a"));
    EXPECT_EQ(Coalesce(u(""), u("b")), u("b"));
    EXPECT_EQ(Coalesce(u(" "), u("b")), u(" "));

    EXPECT_EQ(AddMessageToString(u(""), u("B")), u("B"));
    EXPECT_EQ(AddMessageToString(u("A"), u("B")), u("A\r\n\r\nB"));

    EXPECT_TRUE(StringInArray(u("b"), {u("a"), u("b")}));
    EXPECT_FALSE(StringInArray(u("B"), {u("a"), u("b")}));
    EXPECT_FALSE(StringInArray(u("b "), {u("a"), u("b")}));
    EXPECT_FALSE(StringInArray(u("a"), {}));

    struct Case {
        const char *s;
        char ch;
        int len;
        bool left;
        const char *result;
    };
    // With left set, the fill goes in front of the text: "12" to length 5 gets three zeros and
    // becomes "00012". A length not above the current one, negative ones included, changes
    // nothing.
    static const Case cases[] = {
        {"12", '0', 5, true, "00012"},      {"12", ' ', 5, false, "12   "},
        {"123456", '0', 5, true, "123456"},   // never cut
        {"12345", '0', 5, true, "12345"},   {"", '*', 3, false, "***"},
        {"ab", '0', -1, true, "ab"},
    };
    for (const Case &c : cases) EXPECT_EQ(FillWithChar(u(c.s), QChar(c.ch), c.len, c.left), u(c.result)) << c.s;
}

// Splitting follows another rule than GetItemsCountInList: "a;b;" yields three lines here, though
// the count for such a list is 2. A text of blanks alone yields no lines, yet blanks around real
// items are kept.
TEST(DelimitedLists, ItemsFromString)
{
    struct Case {
        const char *s, *delim;
        QStringList lines;
    };
    const Case cases[] = {
        {"   ", ";", {}},
        {"", ";", {}},
        {"a;b;", ";", {u("a"), u("b"), u("")}},   // a trailing delimiter gives a last empty line
        {"a", ";", {u("a")}},
        {" a ; b", ";", {u(" a "), u(" b")}},
        {";", ";", {u(""), u("")}},
        {"a##b##", "##", {u("a"), u("b"), u("")}},
        {"a;;b", ";", {u("a"), u(""), u("b")}},
        {"abc", "", {u("abc")}},
        {"x<EOL>y", "<EOL>", {u("x"), u("y")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetItemsFromString(u(c.s), u(c.delim)).ToStringList(), c.lines) << "'" << c.s << "'";
}

// The result is a set of Windows-1251 bytes, so order and repetition vanish: "ab,ba," gives just a
// and b. The delimiter gets into the set only from inside a quoted item, as the comma in "q,r"
// does.
TEST(CharSets, CharactersOfTheItems)
{
    // The bytes are unsigned because values such as 0xDF would be negative in a signed char and
    // make no valid bit number.
    auto setOf = [](std::initializer_list<unsigned char> bytes) {
        TSysCharSet r;
        for (unsigned char b : bytes) r.set(b);
        return r;
    };
    struct Case {
        const char *s;
        char delim;
        TSysCharSet expected;
    };
    const Case cases[] = {
        {"a,b", ',', setOf({'a', 'b'})},
        {"ab,ba,", ',', setOf({'a', 'b'})},
        {" x, y", ',', setOf({' ', 'x', 'y'})},            // blanks do not separate: they belong to items
        {"\"q,r\",s", ',', setOf({'q', ',', 'r', 's'})},   // a quoted item loses its quotes
        {"1;2", ';', setOf({'1', '2'})},
        {"Я,ж", ',', setOf({0xDF, 0xE6})},   // Windows-1251 bytes
        {"€", ',', setOf({0x88})},
        {"中", ',', setOf({'?'})},   // no Windows-1251 form
        {"", ',', TSysCharSet()},
    };
    for (const Case &c : cases) EXPECT_EQ(StrigToSysCharSet(u(c.s), QChar(c.delim)), c.expected) << c.s;
}

namespace {

// Nested calls build arrays of arrays. arr({}) is an array without elements, which the tests keep
// apart from Null and from an unassigned Variant().
Variant arr(std::initializer_list<Variant> items)
{
    return VarArrayOf(items);
}

QStringList lines(const TStringList &l)
{
    return l.ToStringList();
}

}   // namespace

// Null and an empty array give a list without lines, whereas an unassigned element gives one empty
// line. Inside a nested array Null does take up a line, so that the later values keep their
// positions.
TEST(VariantArrays, OneListPerElement)
{
    const Variant v = arr({Variant::Null(), arr({1, Variant::Null(), "x"}), "abc", 2.5, Variant(), arr({})});
    const TStringListArray lists = VarArrayToList(v);
    // Stops the test on a wrong size, since the checks below index the result up to 5.
    ASSERT_EQ(lists.size(), 6u);
    EXPECT_EQ(lines(lists[0]), QStringList());
    EXPECT_EQ(lines(lists[1]), (QStringList{u("1"), u(""), u("x")}));
    EXPECT_EQ(lines(lists[2]), QStringList{u("abc")});
    EXPECT_EQ(lines(lists[3]), QStringList{u("2.5")});
    EXPECT_EQ(lines(lists[4]), QStringList{u("")});
    EXPECT_EQ(lines(lists[5]), QStringList());

    Variant fromOne = VarArrayCreate(1, 2);   // bounds other than 0
    fromOne[1] = "a";
    fromOne[2] = arr({"b", "c"});
    // The lists are numbered from 0 whatever the bounds of the array, so element 2 ends up in
    // l2[1].
    const TStringListArray l2 = VarArrayToList(fromOne);
    ASSERT_EQ(l2.size(), 2u);
    EXPECT_EQ(lines(l2[1]), (QStringList{u("b"), u("c")}));

    EXPECT_THROW(VarArrayToList(Variant(5)), EVariantError);
    EXPECT_THROW(VarArrayToList(Variant::Null()), EVariantError);
}

// Rows are joined by a comma and a space, the cells within a row by a comma alone. A cell that is
// empty or holds a blank, comma or quote is put in quotes, with inner quotes doubled. That keeps a
// Null row, "[]", distinct from a row with one empty text, "[\"\"]".
TEST(VariantArrays, TextForms)
{
    const Variant v = arr({arr({1, "a b"}), Variant::Null(), "x,y", arr({"\"q\""}), "", arr({"Име", "две думи"})});
    EXPECT_EQ(VarArrayToStr(v), u("[1,\"a b\"], [], [\"x,y\"], [\"\"\"q\"\"\"], [\"\"], [Име,\"две думи\"]"));
    EXPECT_EQ(VarArrayToStr(v, 0), u("[1,\"a b\"]"));
    EXPECT_EQ(VarArrayToStr(v, 1), u("[]"));
    EXPECT_EQ(VarArrayToStr(v, 4), u("[\"\"]"));
    // Naming a column as well returns the bare cell text, without brackets or quotes.
    EXPECT_EQ(VarArrayToStr(v, 0, 1), u("a b"));
    EXPECT_EQ(VarArrayToStr(v, 2, 0), u("x,y"));
    EXPECT_EQ(VarArrayToStr(arr({})), QString());

    // Outside the array: a variant error, never a read out of bounds.
    EXPECT_THROW(VarArrayToStr(v, 6), EVariantError);
    EXPECT_THROW(VarArrayToStr(v, -1), EVariantError);
    // Row 0 has two cells, so column 2 is the first one outside. Row 1 is Null and has no cells,
    // so even column 0 throws.
    EXPECT_THROW(VarArrayToStr(v, 0, 2), EVariantError);
    EXPECT_THROW(VarArrayToStr(v, 1, 0), EVariantError);
    EXPECT_THROW(VarArrayToStr(Variant("x")), EVariantError);
}

// Null, an unassigned value and an empty array add nothing on either side, and two Nulls stay Null
// instead of becoming an empty array. The second array is appended element by element but not
// flattened further: three values plus one nested row make four elements, not six.
TEST(VariantArrays, GetAllParams)
{
    TLogSpy spy;
    struct Case {
        Variant p1, p2, expected;
        const char *why;
    };
    const Case cases[] = {
        {arr({1, 2}), arr({3}), arr({1, 2, 3}), "appended"},
        {Variant::Null(), Variant::Null(), Variant::Null(), "both Null"},
        {arr({1}), Variant::Null(), arr({1}), "second Null"},
        {Variant::Null(), arr({3}), arr({3}), "first Null"},
        {Variant(), arr({3, 4}), arr({3, 4}), "first unassigned: the second once"},
        {arr({1}), Variant(), arr({1}), "second unassigned"},
        {arr({1}), arr({}), arr({1}), "second empty array"},
        {arr({}), arr({"a"}), arr({"a"}), "first empty array"},
        {arr({"f", "=", 1}), arr({arr({"g", "<", 2})}), arr({"f", "=", 1, arr({"g", "<", 2})}), "rows stay rows"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VariantText(GetAllParams(c.p1, c.p2)), VariantText(c.expected)) << c.why;
    }
    // None of the combinations above counts as an error, so the log must still be empty.
    EXPECT_TRUE(spy.lines.isEmpty());

    Variant fromOne = VarArrayCreate(1, 1);
    fromOne[1] = "a";
    EXPECT_EQ(VariantText(GetAllParams(fromOne, arr({"b"}))), u("1[String:a,String:b]"));
}

// A plain value that is neither an array nor empty cannot be joined. The first argument then comes
// back unchanged, no exception leaves the function, and each of the two calls writes one log line.
TEST(VariantArrays, GetAllParamsLogsAndKeepsTheFirst)
{
    TLogSpy spy;
    EXPECT_EQ(VariantText(GetAllParams(Variant(5), arr({3}))), VariantText(Variant(5)));
    EXPECT_EQ(VariantText(GetAllParams(arr({1}), Variant("x"))), VariantText(arr({1})));
    EXPECT_EQ(spy.lines.size(), 2);
}
}
