// Second look at TStringList: quoting with other delimiters and quote characters, the name=value separator,
// sorted lists with duplicates, and the variant conversions and comparisons at their edges.
#include "ReviewPrint.h"
#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Items go in as finished lines and are not parsed, so delimiters, quotes and blanks inside them
// survive.
TStringList listOf(const QStringList &items)
{
    TStringList l;
    l.AddStrings(items);
    return l;
}

TEST(ReviewStringList, DelimitedTextWithOtherQuoteCharacters)
{
    // Strict mode splits at the delimiter alone and keeps blanks; otherwise blanks around items
    // are dropped. A doubled quote inside a quoted item stands for one quote, and a delimiter at
    // the end of the text adds an empty last line.
    struct Case { QChar delimiter, quote; bool strict; const char *text; QStringList lines; } cases[] = {
        {u';', u'\'', true, "'a;b';c", {"a;b", "c"}},
        {u';', u'\'', true, "'it''s';x", {"it's", "x"}},
        {u';', u'\'', true, "a\"b;c", {"a\"b", "c"}},            // the other quote is plain text
        {u';', u'\'', false, " 'x y' ; z ", {"x y", "z"}},
        {u'\t', u'"', true, "a b\t\"c\td\"\t", {"a b", "c\td", ""}},
        {u',', u'"', false, ",", {"", ""}},
        {u',', u'"', false, "\"\",\"\"", {"", ""}},
    };
    for (const auto &c : cases) {
        TStringList l;
        // The three settings must be in place before the text is assigned, since they decide how
        // it is split.
        l.SetDelimiter(c.delimiter);
        l.SetQuoteChar(c.quote);
        l.SetStrictDelimiter(c.strict);
        l.SetDelimitedText(QString::fromUtf8(c.text));
        EXPECT_EQ(l.ToStringList(), c.lines) << c.text;
    }
    // Strict output quotes an item only when it holds the delimiter or the quote character, so "a
    // b" stays bare and "x;y" does not. Without strict mode blanks and tabs split items too, so
    // those items need quotes as well.
    struct Out { QChar delimiter, quote; bool strict; QStringList lines; const char *text; } outs[] = {
        {u';', u'\'', true, {"it's", "a b", "x;y", "\"q\""}, "'it''s';a b;'x;y';\"q\""},
        {u';', u'\'', false, {"a b", ""}, "'a b';"},
        {u',', u'"', false, {"", ""}, ","},
        {u'|', u'"', true, {"a\tb"}, "a\tb"},
        {u'|', u'"', false, {"a\tb"}, "\"a\tb\""},
    };
    for (const auto &c : outs) {
        TStringList l = listOf(c.lines);
        l.SetDelimiter(c.delimiter);
        l.SetQuoteChar(c.quote);
        l.SetStrictDelimiter(c.strict);
        EXPECT_EQ(l.DelimitedText(), QString::fromUtf8(c.text));
        // The written text must give the same lines in a list with the same settings, which fails
        // if an item that needs quotes was written without them.
        TStringList back;
        back.SetDelimiter(c.delimiter);
        back.SetQuoteChar(c.quote);
        back.SetStrictDelimiter(c.strict);
        back.SetDelimitedText(l.DelimitedText());
        EXPECT_EQ(back.ToStringList(), c.lines) << c.text;
    }
}

TEST(ReviewStringList, NulCharactersInDelimitedTextEndParsing)
{
    // A NUL inside the text (bytes from a file or a field) is a blank, as other control characters are: the
    // parser steps over it instead of adding empty lines for ever.
    struct Case { bool strict; QString text; QStringList lines; } cases[] = {
        {false, QStringLiteral("a") + QChar(0) + QStringLiteral("b,c"), {"a", "b", "c"}},
        {false, QString(QChar(0)), {}},
        {false, QStringLiteral("\"x\"") + QChar(0), {"x"}},
        {true, QStringLiteral("a") + QChar(0) + QStringLiteral("b,c"), {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "c"}},
    };
    // The table holds QString values because a NUL would end a plain C string early. In strict
    // mode the NUL is ordinary text and stays in the line.
    for (const auto &c : cases) {
        TStringList l;
        l.SetStrictDelimiter(c.strict);
        l.SetDelimitedText(c.text);
        EXPECT_EQ(l.ToStringList(), c.lines);
        TStringList comma;
        // The comma list keeps its default settings, so the line expected in strict mode does not
        // apply to it.
        if (!c.strict) {
            comma.SetCommaText(c.text);
            EXPECT_EQ(comma.ToStringList(), c.lines);
        }
    }
}

TEST(ReviewStringList, NameValueSeparatorAndNamesAtTheEdges)
{
    // The lines mix both separators, so changing the separator changes which of them have a name.
    TStringList l = listOf({"a:1", "B:x:y", "=v", "c=3", "plain"});
    l.SetNameValueSeparator(u':');
    // Names match without regard to case, and the line is split at the first separator only, so
    // the second colon stays in the value.
    EXPECT_EQ(l.Values("b"), "x:y");
    EXPECT_EQ(l.Values("c"), "");                 // "=" is not the separator now
    EXPECT_EQ(l.Names(1), "B");
    EXPECT_EQ(l.ValueFromIndex(1), "x:y");
    EXPECT_EQ(l.IndexOfName("A"), 0);
    // A name not found is appended as a new line, joined with the separator in force at that
    // moment.
    l.SetValues("d", "4");
    EXPECT_EQ(l[l.Count() - 1], "d:4");
    // Setting an empty value removes the whole line, so the lines after "a:1" move up by one.
    l.SetValues("A", "");
    EXPECT_EQ(l.IndexOfName("a"), -1);
    l.SetNameValueSeparator(u'=');
    // "=v" was at index 2 before that removal. "B:x:y" at index 0 has no "=", and a line without a
    // separator does not count as having an empty name.
    EXPECT_EQ(l.IndexOfName(""), 1);              // "=v" has an empty name
    EXPECT_EQ(l.Values(""), "v");
    EXPECT_EQ(l.Values("C"), "3");
    // Cyrillic letters must fold as well, which a comparison that folds ASCII alone would miss.
    TStringList cyr = listOf({"Град=София", "ИМЕ=Иван"});
    EXPECT_EQ(cyr.Values("град"), "София");
    EXPECT_EQ(cyr.Values("име"), "Иван");
    EXPECT_EQ(cyr.IndexOf("град=софия"), 0);
    cyr.SetCaseSensitive(true);
    EXPECT_EQ(cyr.Values("град"), "");
}

TEST(ReviewStringList, SortedDuplicatesAndFind)
{
    // The sorted list holds a, then the three forms of b at 1 to 3, then c at 4. On a miss Find
    // still sets the index, to the insertion point: "bb" belongs before c, so 4, and "z" goes
    // after the end, so 5.
    TStringList l;
    l.SetSorted(true);
    l.SetDuplicates(dupAccept);
    for (const char *s : {"b", "a", "B", "c", "b"})
        l.Add(QString::fromUtf8(s));
    EXPECT_EQ(l.Count(), 5);
    int index = -1;
    EXPECT_TRUE(l.Find("b", index));
    EXPECT_EQ(index, 1);                                // the first of the equal items
    EXPECT_EQ(l.IndexOf("B"), 1);
    EXPECT_FALSE(l.Find("bb", index));
    EXPECT_EQ(index, 4);                                // where it would go
    EXPECT_FALSE(l.Find("0", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(l.Find("z", index));
    EXPECT_EQ(index, 5);
    // Only the order without regard to case is checked; how "b" and "B" stand among themselves is
    // left open.
    for (int i = 1; i < l.Count(); ++i)
        EXPECT_LE(QString::compare(l[i - 1], l[i], Qt::CaseInsensitive), 0);

    // Duplicates are dropped by default. "a" goes in at 0 and pushes "x" to 1, which is why adding
    // "X" returns 1.
    TStringList ignore;
    ignore.SetSorted(true);
    EXPECT_EQ(ignore.Add("x"), 0);
    EXPECT_EQ(ignore.Add("a"), 0);
    EXPECT_EQ(ignore.Add("X"), 1);                     // the existing item's index, nothing added
    EXPECT_EQ(ignore.ToStringList(), (QStringList{"a", "x"}));
    // Switching sorting off keeps the lines where they are, and later ones are appended: "0" would
    // sort first but lands at 2.
    ignore.SetSorted(false);
    ignore.Add("0");
    EXPECT_EQ(ignore.IndexOf("0"), 2);
    TStringList values;
    values.SetSorted(true);
    values.Add("k=1");
    EXPECT_THROW(values.SetValues("K", "2"), EStringListError);   // a value change rewrites a sorted line
    values.SetValues("j", "0");                                     // a new name is an Add
    EXPECT_EQ(values.ToStringList(), (QStringList{"j=0", "k=1"}));
    TStringList empty;
    // The index still holds 5 from the earlier search, so the 0 below shows that Find sets it for
    // an empty list too.
    EXPECT_FALSE(empty.Find("a", index));
    EXPECT_EQ(index, 0);
}

TEST(ReviewStringList, LineBreakAndBadIndexes)
{
    TStringList l = listOf({"a", "b"});
    l.SetLineBreak(QStringLiteral("|"));
    // The break follows each line, the last one included.
    EXPECT_EQ(l.Text(), "a|b|");
    EXPECT_THROW(l.Get(-1), EStringListError);
    // With two lines, 2 is the first bad index; Put replaces a line and cannot append one.
    EXPECT_THROW(l.Put(2, "x"), EStringListError);
    EXPECT_THROW(l.Exchange(0, 2), EStringListError);
    EXPECT_THROW(l.Move(0, 5), EStringListError);
    EXPECT_THROW(l.Objects(7), EStringListError);
    // Unlike the calls above, this one gives an empty text for a bad index, so the -1 of a failed
    // IndexOfName can be passed straight in.
    EXPECT_EQ(l.ValueFromIndex(-1), "");
    EXPECT_EQ(l.ToStringList(), (QStringList{"a", "b"}));   // nothing changed by the failed calls
}

TEST(ReviewStringList, CopyMadeDuringAnUpdateStartsOutsideIt)
{
    TStringList l = listOf({"a"});
    l.BeginUpdate();
    TStringList copy(l);
    // A copied count would have no EndUpdate of its own to match it, and the copy would hold back
    // its change events for good.
    EXPECT_EQ(copy.UpdateCount(), 0);
    int changed = 0;
    copy.OnChange = [&](TObject *) { ++changed; };
    copy.Add("b");
    EXPECT_EQ(changed, 1);                      // the copy's own changes are reported
    l.EndUpdate();
    EXPECT_EQ(l.UpdateCount(), 0);
}

TEST(ReviewVariant, ConversionsAtTheEdges)
{
    // Negative zero loses its sign, while a small negative currency keeps it: raw units are
    // ten-thousandths, so raw -1 is -0.0001. A date value of 0 is still written as a date.
    struct Text { Variant v; const char *text; } texts[] = {
        {Variant(1e15), "1E15"}, {Variant(-0.0), "0"}, {Variant(float(0.5f)), "0.5"},
        {Variant(TDateTime(0.0)), "30.12.1899"}, {Variant(TDateTime(-1.25)), "29.12.1899 06:00:00"},
        {Variant(Currency::fromRaw(-1)), "-0.0001"}, {Variant::FromInteger(-5, varShortInt), "-5"},
    };
    for (const auto &c : texts)
        EXPECT_EQ(VarToStr(c.v), QString::fromUtf8(c.text)) << c.text;

    EXPECT_EQ(Variant("  12  ").ToInt(), 12);
    EXPECT_EQ(Variant("$1F").ToInt(), 31);
    // The fraction is dropped by a rule that turns -2.5 into -2; rounding halves away from zero
    // would give -3. The currency below holds the same -2.5 as raw -25000.
    EXPECT_EQ(Variant("-2.5").ToInt(), -2);
    EXPECT_EQ(Variant("1E3").ToInt64(), 1000);
    EXPECT_EQ(Variant(Currency::fromRaw(-25000)).ToInt(), -2);
    // 9.3e18 lies just above the largest 64-bit integer, about 9.22e18. Currency has a smaller
    // range still, because its value is stored times 10000, so each of these values must fail all
    // three conversions.
    const Variant bad[] = {Variant(std::nan("")), Variant(INFINITY), Variant("1e30"), Variant(9.3e18)};
    for (const Variant &v : bad) {
        EXPECT_THROW(v.ToInt64(), EVariantError) << v.ToString().toStdString();
        EXPECT_THROW(v.ToInt(), EVariantError) << v.ToString().toStdString();
        EXPECT_THROW(v.ToCurrency(), EVariantError) << v.ToString().toStdString();
    }
    // Values that do not fit the target type throw instead of wrapping: -1 has no unsigned form,
    // and 70000 is above the word limit of 65535, which itself still converts.
    EXPECT_THROW(VarAsType(Variant(-1), varUInt64), EVariantError);
    EXPECT_THROW(VarAsType(Variant(70000), varWord), EVariantError);
    EXPECT_EQ(VarAsType(Variant("65535"), varWord).VarType(), varWord);
    // True becomes -1, all bits set, and not 1 as in C++.
    EXPECT_EQ(VarAsType(Variant(true), varInteger).ToInt(), -1);
}

TEST(ReviewVariant, ComparisonsAcrossKinds)
{
    // The kinds of both sides choose the comparison. As texts "2" is above "10" because the first
    // characters decide. The unsigned -1 reads as 2^64 - 1. 2^53 + 1 has no exact double, so
    // comparing those two integers as doubles would call them equal. Texts respect case here, and
    // small Cyrillic letters have higher codes than capitals.
    struct Case { Variant a, b; TVariantRelationship rel; } cases[] = {
        {Variant(2), Variant(10), vrLessThan},
        {Variant("2"), Variant("10"), vrGreaterThan},             // two texts compare as texts
        {Variant("2"), Variant(10), vrLessThan},                  // a text against a number as a number
        {Variant(Currency::fromRaw(10001)), Variant(1), vrGreaterThan},
        {Variant(EncodeDate(2024, 1, 2)), Variant(45293.0), vrEqual},
        {Variant(EncodeDate(2024, 1, 2)), Variant(EncodeDateTime(2024, 1, 2, 0, 0, 0, 1)), vrLessThan},
        {Variant(false), Variant(true), vrGreaterThan},           // True is -1
        {Variant::FromInteger(-1, varUInt64), Variant(1), vrGreaterThan},
        {Variant(9007199254740993LL), Variant(9007199254740992LL), vrGreaterThan},   // exact above 2^53
        {Variant("абв"), Variant("АБВ"), vrGreaterThan},
        {Variant(""), Variant(), vrNotEqual},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(VarCompareValue(cases[i].a, cases[i].b), cases[i].rel) << i;
    // Arrays compare element by element and copies stay independent.
    Variant a = VarArrayOf({1, "x", VarArrayOf({2.5})});
    Variant b = a;
    EXPECT_TRUE(a == b);
    // The write goes into the nested array, so a copy that shared its inner arrays would change a
    // as well; the last check finds 2.5 still there.
    b[2][0] = 3;
    EXPECT_FALSE(a == b);
    EXPECT_DOUBLE_EQ(a[2][0].ToDouble(), 2.5);
}

} // namespace
