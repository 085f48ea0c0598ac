/*
 * Checks the behaviour of TStringList from the outside: lists are filled, changed and read, and
 * the resulting lines, texts, indexes and exceptions are compared with fixed expectations. Much of
 * it is table-driven, with a loop that builds a new list for every case, so settings cannot leak
 * from one case to the next. Where a case sets a delimiter, quote character or strict flag, that
 * happens before the text is parsed. Several tests read the written text back to check that both
 * directions agree. File tests work in a scratch folder, and object ownership is measured by
 * counting destructor calls.
 */
#include "testkit/TestFolder.h"
#include "testkit/Print.h"
#include "platform/rtl/StringList.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace StringListTestUnit {

namespace {

// The returned path ends with a slash, so callers append a bare file name. The folder is created
// before the path is handed out, because saving a list into a missing folder fails with
// EFCreateError.
QString tmpDir()
{
    const QString d = TestScratchRoot() + QStringLiteral("rtl_stringlist/");
    ForceDirectories(d);
    return d;
}

// Gives an unsorted list with default settings, holding the items in the given order, duplicates
// included. Tests change separators or case rules on the result afterwards.
TStringList listOf(const QStringList &items)
{
    TStringList l;
    l.AddStrings(items);
    return l;
}

// Reports its own destruction by raising a counter that belongs to the test. The counter must
// outlive every object pointing at it, so tests declare it first.
struct Tracked : TObject {
    explicit Tracked(int *deletions) : deletions(deletions) {}
    ~Tracked() override { ++*deletions; }
    int *deletions;
};

TEST(StringList, NamesAndValues)
{
    // The positions matter below: "Port" is at 1, "plain" at 2, "Empty=" at 3, "Eq=a=b" at 4 and
    // the second "server" at 5. A line splits at its first separator, so "Eq=a=b" has the value
    // "a=b".
    TStringList l = listOf({"Server=10.0.0.1", "Port=2030", "plain", "Empty=", "Eq=a=b", "server=other"});
    EXPECT_EQ(l.Values("SERVER"), "10.0.0.1");   // first line of the name, case ignored
    EXPECT_EQ(l.Values("Eq"), "a=b");
    // A line without a separator and a missing name both read as an empty text. IndexOfName is
    // what tells a present but empty value from an absent name: "Empty" is found at 3.
    EXPECT_EQ(l.Values("plain"), "");
    EXPECT_EQ(l.Values("missing"), "");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.Names(4), "Eq");
    EXPECT_EQ(l.ValueFromIndex(2), "");
    EXPECT_EQ(l.ValueFromIndex(4), "a=b");
    EXPECT_EQ(l.IndexOfName("port"), 1);
    EXPECT_EQ(l.IndexOfName("Empty"), 3);
    l.SetValues("Port", "2031");
    EXPECT_EQ(l[1], "Port=2031");
    l.SetValues("New", "x");
    EXPECT_EQ(l[l.Count() - 1], "New=x");
    l.SetValues("server", "");               // an empty value deletes the line
    EXPECT_EQ(l.IndexOfName("Server"), 4);   // the second "server" line is now the first
    l.SetValueFromIndex(0, "2040");
    EXPECT_EQ(l[0], "Port=2040");
    TStringList colon;
    colon.SetNameValueSeparator(u':');
    colon.Add("a:1");
    EXPECT_EQ(colon.Values("A"), "1");
}

// CR LF counts as one break, while LF CR is two, so "a\n\rb" has an empty line in the middle. A
// break ends a line and does not open another: "a\nb\n" gives two lines, "\r\n" gives one empty
// line and an empty text gives none.
TEST(StringList, TextSplitsEveryLineBreakAndEndsEachLine)
{
    struct Case {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},     {"a\nb\n", {"a", "b"}}, {"a\rb\r\n\r\n", {"a", "b", ""}}, {"", {}}, {"\r\n", {""}},
        {"a\n\rb", {"a", "", "b"}}, {"x", {"x"}},
    };
    for (const auto &c : cases) {
        TStringList l;
        l.SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(l.ToStringList(), c.lines) << c.text;
    }
    EXPECT_EQ(listOf({"a", "b"}).Text(), "a\r\nb\r\n");
    EXPECT_EQ(TStringList().Text(), "");
}

// An item is quoted when it holds a blank, a control character, a comma or a quote, and inner
// quotes are doubled. A single empty item is written as a pair of quotes, since a bare empty text
// means an empty list. Between other items an empty one needs no quotes: "a,,b".
TEST(StringList, CommaTextRoundTrips)
{
    struct Case {
        QStringList lines;
        const char *text;
    } cases[] = {
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"a,b"}, "\"a,b\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{}, ""},
        {{"tab\there"}, "\"tab\there\""},
        {{"име", "фирма"}, "име,фирма"},
    };
    for (const auto &c : cases) {
        TStringList l = listOf(c.lines);
        EXPECT_EQ(l.CommaText(), QString::fromUtf8(c.text)) << c.text;
        TStringList back;
        back.SetCommaText(QString::fromUtf8(c.text));
        if (c.lines == QStringList{""})
            EXPECT_EQ(back.ToStringList(), QStringList{""});
        else
            EXPECT_EQ(back.ToStringList(), c.lines) << c.text;
    }
}

// Without strict mode, blanks around items are dropped and blanks between them separate. A closing
// quote ends its item, so "a" in quotes followed by b gives two items, and an unclosed quote takes
// the rest of the text. Each delimiter promises another item: "id;name;;" yields four, the last
// two empty.
TEST(StringList, DelimitedTextParsing)
{
    struct Case {
        QChar delimiter;
        bool strict;
        const char *text;
        QStringList lines;
    } cases[] = {
        {u',', false, "a b,c", {"a", "b", "c"}},   // blanks separate unless strict
        {u',', true, "a b,c", {"a b", "c"}},
        {u',', false, "  a ,  b  ", {"a", "b"}},
        {u',', true, " a , b ", {" a ", " b "}},
        {u',', false, "a,", {"a", ""}},
        {u',', true, ",a", {"", "a"}},
        {u',', true, "a,,b", {"a", "", "b"}},
        {u',', false, "\"x, y\",z", {"x, y", "z"}},
        {u',', true, "\"unclosed", {"unclosed"}},
        {u',', false, "\"a\"b,c", {"a", "b", "c"}},
        {u';', true, "id;name;;", {"id", "name", "", ""}},
        {u'|', true, "x|\"y|z\"", {"x", "y|z"}},
        {u',', false, "", {}},
    };
    for (const auto &c : cases) {
        TStringList l;
        l.SetDelimiter(c.delimiter);
        l.SetStrictDelimiter(c.strict);
        l.SetDelimitedText(QString::fromUtf8(c.text));
        EXPECT_EQ(l.ToStringList(), c.lines) << c.text;
    }
    // In strict mode a blank is no reason to quote, so "a b" is written bare and "c;d" is quoted
    // for its delimiter.
    TStringList l = listOf({"a b", "c;d"});
    l.SetDelimiter(u';');
    l.SetStrictDelimiter(true);
    EXPECT_EQ(l.DelimitedText(), "a b;\"c;d\"");
    // The quote character changes DelimitedText alone. CommaText below still writes double quotes,
    // and it quotes "a b" although the list is strict.
    l.SetQuoteChar(u'\'');
    EXPECT_EQ(l.DelimitedText(), "a b;'c;d'");
    EXPECT_EQ(l.CommaText(), "\"a b\",c;d");   // CommaText ignores the list's own delimiter
}

TEST(StringList, CommaTextReadingHonoursStrictDelimiter)
{
    // Reading: with StrictDelimiter only commas separate, blanks stay in the items; writing quotes blanks either way.
    struct Case {
        bool strict;
        const char *text;
        QStringList lines;
        // The text written after reading, which may differ from the input: without strict mode " a
        // , b " loses its blanks on reading and comes back as "a,b", while in strict mode the kept
        // blanks force quotes.
        const char *back;
    } cases[] = {
        {false, "a b,c", {"a", "b", "c"}, "a,b,c"},
        {true, "a b,c", {"a b", "c"}, "\"a b\",c"},
        {false, " a , b ", {"a", "b"}, "a,b"},
        {true, " a , b ", {" a ", " b "}, "\" a \",\" b \""},
        {true, "\"x y\",z w", {"x y", "z w"}, "\"x y\",\"z w\""},
        {true, "a,,b,", {"a", "", "b", ""}, "a,,b,"},
    };
    for (const auto &c : cases) {
        TStringList l;
        l.SetDelimiter(u';');   // CommaText reads with "," whatever the delimiter
        l.SetStrictDelimiter(c.strict);
        l.SetCommaText(QString::fromUtf8(c.text));
        EXPECT_EQ(l.ToStringList(), c.lines) << c.text;
        EXPECT_EQ(l.CommaText(), QString::fromUtf8(c.back)) << c.text;
    }
}

TEST(StringList, SortedListsAndDuplicates)
{
    TStringList l;
    l.SetSorted(true);
    // "a" equals the stored "A" under the case-insensitive order, so it is dropped and the first
    // spelling stays.
    for (const char *s : {"b", "A", "c", "a"}) l.Add(QString::fromUtf8(s));
    EXPECT_EQ(l.ToStringList(), (QStringList{"A", "b", "c"}));   // dupIgnore, case-insensitive
    EXPECT_EQ(l.Add("B"), 1);
    // Find sets the index on failure too. "C" is found at 2; "bb" is absent, and 2 is then the
    // place where it would be inserted, between "b" at 1 and "c" at 2.
    int index = -1;
    EXPECT_TRUE(l.Find("C", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(l.Find("bb", index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(l.IndexOf("c"), 2);
    // Placing a text at a chosen index could break the order, so a sorted list refuses both calls.
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);
    EXPECT_THROW(l.SetStrings(0, "x"), EStringListError);
    l.SetDuplicates(dupError);
    try {
        l.Add("a");
        FAIL();
    } catch (const EStringListError &e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
    }
    l.SetDuplicates(dupAccept);
    l.Add("a");
    EXPECT_EQ(l.Count(), 4);
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.IndexOf("B"), -1);
    // Sorting ignores case for Cyrillic as well: "Б" lands between "а" and "в", while plain code
    // order would put the capital before both.
    TStringList u = listOf({"в", "Б", "а", "b"});
    u.Sort();
    EXPECT_EQ(u.ToStringList(), (QStringList{"b", "а", "Б", "в"}));
}

TEST(StringList, IndexErrorsAndEditing)
{
    TStringList l = listOf({"a", "b", "c"});
    try {
        l.Get(3);
        FAIL();
    } catch (const EStringListError &e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (3)");
    }
    EXPECT_THROW(l.Delete(-1), EStringListError);
    // With three items, index 3 is still valid for Insert and appends, as the later insert of "d"
    // shows; 5 is out of range.
    EXPECT_THROW(l.Insert(5, "x"), EStringListError);
    EXPECT_EQ(l.IndexOf("B"), 1);   // case-insensitive by default
    l.Exchange(0, 2);
    EXPECT_EQ(l.ToStringList(), (QStringList{"c", "b", "a"}));
    // Move takes the item out first and then inserts it at the target index of the shortened list:
    // "c" leaves 0 and ends at 2, after "b" and "a".
    l.Move(0, 2);
    EXPECT_EQ(l.ToStringList(), (QStringList{"b", "a", "c"}));
    l.Insert(3, "d");
    l.Delete(0);
    EXPECT_EQ(l.ToStringList(), (QStringList{"a", "c", "d"}));
    // The callback receives indexes, not texts, and must read the items through the list it is
    // given. Comparing b with a, in that order, sorts descending.
    l.CustomSort([](TStringList &list, int a, int b) { return CompareStr(list[b], list[a]); });
    EXPECT_EQ(l.ToStringList(), (QStringList{"d", "c", "a"}));
}

TEST(StringList, ObjectsOwnershipAndCopies)
{
    int deletions = 0;
    {
        TStringList l(true);
        l.AddObject("a", new Tracked(&deletions));
        l.AddObject("b", new Tracked(&deletions));
        l.AddObject("c", new Tracked(&deletions));
        // Both lists hold the same pointers, so two owners would delete each object twice. After
        // l.Delete(0) the copy's first pointer refers to a deleted object and must not be used.
        TStringList copy = l;   // a copy never owns
        EXPECT_FALSE(copy.OwnsObjects());
        EXPECT_EQ(copy.Objects(1), l.Objects(1));
        EXPECT_EQ(l.IndexOfObject(l.Objects(2)), 2);
        l.Delete(0);
        EXPECT_EQ(deletions, 1);
    }
    // One object went with Delete and the other two when the owning list left the scope.
    EXPECT_EQ(deletions, 3);
    TStringList notOwning;
    // This object lives on the stack, so a list that deleted it would corrupt memory. Its own
    // destructor raises the counter after the last check.
    Tracked t(&deletions);
    notOwning.AddObject("x", &t);
    notOwning.Clear();
    EXPECT_EQ(deletions, 3);
}

TEST(StringList, ChangeEventsOncePerUpdate)
{
    TStringList l;
    int changing = 0, changed = 0;
    l.OnChanging = [&](TObject *sender) {
        EXPECT_EQ(sender, &l);
        ++changing;
    };
    l.OnChange = [&](TObject *) { ++changed; };
    l.Add("a");
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    // The three edits up to EndUpdate count as one change: OnChange stays at 1 until the update
    // ends, and both counters then stand at 2. SetText below adds two lines but is also reported
    // once.
    l.BeginUpdate();
    l.Add("b");
    l.Add("c");
    l.Delete(0);
    EXPECT_EQ(changed, 1);
    l.EndUpdate();
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(changing, 2);
    l.SetText("x\ny");
    EXPECT_EQ(changed, 3);
}

TEST(StringList, AssignCopiesSettingsAndItems)
{
    TStringList src = listOf({"b", "a"});
    src.SetDelimiter(u';');
    src.SetCaseSensitive(true);
    TStringList dst = listOf({"old"});
    dst.Assign(src);
    EXPECT_EQ(dst.ToStringList(), (QStringList{"b", "a"}));
    EXPECT_EQ(dst.Delimiter(), u';');
    EXPECT_TRUE(dst.CaseSensitive());
    // Adding a list to itself must take the two original items and stop, giving four; a loop that
    // followed the growing count would not end.
    dst.AddStrings(dst);
    EXPECT_EQ(dst.Count(), 4);
    EXPECT_TRUE(dst.Equals(listOf({"b", "a", "b", "a"})));
}

TEST(StringList, FilesInEveryEncoding)
{
    // Each line ends with CR LF, the last one included, which is exactly what SaveToFile must
    // write for the two items below.
    const QString text = QStringLiteral("Име=Иван\r\nГрад=София\r\n");
    struct Case {
        TTextEncoding enc;
        QByteArray bytes;
    } cases[] = {
        {TTextEncoding::Ansi, StringToWin1251(text)},
        {TTextEncoding::Utf8, text.toUtf8()},
        {TTextEncoding::Utf8Bom, "\xEF\xBB\xBF" + text.toUtf8()},
    };
    const QString path = tmpDir() + QStringLiteral("list.txt");
    for (const auto &c : cases) {
        TStringList l;
        l.AddStrings({QStringLiteral("Име=Иван"), QStringLiteral("Град=София")});
        l.SaveToFile(path, c.enc);
        // Opened without QIODevice::Text, which would turn CR LF into LF and spoil the byte
        // comparison. It is closed before the list writes to the same path again.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
        f.close();
        TStringList back;
        // No encoding is passed, so the list has to work it out from the bytes and remember it for
        // the save that follows.
        back.LoadFromFile(path);
        EXPECT_EQ(back.Values(QStringLiteral("град")), QStringLiteral("София"));
        EXPECT_EQ(back.Encoding(), c.enc);
        back.SaveToFile(path);   // kept in the encoding it was read in
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
    }
    TStringList l;
    EXPECT_THROW(l.LoadFromFile(tmpDir() + QStringLiteral("missing.txt")), EFOpenError);
    EXPECT_THROW(l.SaveToFile(tmpDir() + QStringLiteral("no/such/dir/x.txt")), EFCreateError);
}

// Quoting with other delimiters and quote characters, the name=value separator, sorted lists with duplicates.

TEST(StringList, DelimitedTextWithOtherQuoteCharacters)
{
    // A quote character other than the chosen one is ordinary text, and the chosen one is doubled
    // inside quotes: 'it''s' reads as "it's". A text of one delimiter gives two empty items.
    struct Case {
        QChar delimiter, quote;
        bool strict;
        const char *text;
        QStringList lines;
    } cases[] = {
        {u';', u'\'', true, "'a;b';c", {"a;b", "c"}},
        {u';', u'\'', true, "'it''s';x", {"it's", "x"}},
        {u';', u'\'', true, "a\"b;c", {"a\"b", "c"}},   // the other quote is plain text
        {u';', u'\'', false, " 'x y' ; z ", {"x y", "z"}},
        {u'\t', u'"', true, "a b\t\"c\td\"\t", {"a b", "c\td", ""}},
        {u',', u'"', false, ",", {"", ""}},
        {u',', u'"', false, "\"\",\"\"", {"", ""}},
    };
    for (const auto &c : cases) {
        TStringList l;
        l.SetDelimiter(c.delimiter);
        l.SetQuoteChar(c.quote);
        l.SetStrictDelimiter(c.strict);
        l.SetDelimitedText(QString::fromUtf8(c.text));
        EXPECT_EQ(l.ToStringList(), c.lines) << c.text;
    }
    // The writing direction: "it's" is quoted because it holds the quote character, and a tab is
    // quoted only without strict mode. The reading list needs the same three settings to get the
    // items back.
    struct Out {
        QChar delimiter, quote;
        bool strict;
        QStringList lines;
        const char *text;
    } outs[] = {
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
        TStringList back;
        back.SetDelimiter(c.delimiter);
        back.SetQuoteChar(c.quote);
        back.SetStrictDelimiter(c.strict);
        back.SetDelimitedText(l.DelimitedText());
        EXPECT_EQ(back.ToStringList(), c.lines) << c.text;
    }
}

TEST(StringList, NulCharactersInDelimitedTextEndParsing)
{
    // A NUL inside the text (bytes from a file or a field) is a blank, as other control characters are: the
    // parser steps over it instead of adding empty lines for ever.
    struct Case {
        bool strict;
        // Held as QString, because a char pointer converted with fromUtf8 would end at the first
        // NUL.
        QString text;
        QStringList lines;
    } cases[] = {
        {false, QStringLiteral("a") + QChar(0) + QStringLiteral("b,c"), {"a", "b", "c"}},
        {false, QString(QChar(0)), {}},
        {false, QStringLiteral("\"x\"") + QChar(0), {"x"}},
        {true,
         QStringLiteral("a") + QChar(0) + QStringLiteral("b,c"),
         {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "c"}},
    };
    for (const auto &c : cases) {
        TStringList l;
        l.SetStrictDelimiter(c.strict);
        l.SetDelimitedText(c.text);
        EXPECT_EQ(l.ToStringList(), c.lines);
        TStringList comma;
        // The second list keeps its default, non-strict mode, so the strict expectation, where the
        // NUL stays inside the item, does not apply to it.
        if (!c.strict) {
            comma.SetCommaText(c.text);
            EXPECT_EQ(comma.ToStringList(), c.lines);
        }
    }
}

TEST(StringList, NameValueSeparatorAndNamesAtTheEdges)
{
    TStringList l = listOf({"a:1", "B:x:y", "=v", "c=3", "plain"});
    l.SetNameValueSeparator(u':');
    EXPECT_EQ(l.Values("b"), "x:y");
    EXPECT_EQ(l.Values("c"), "");   // "=" is not the separator now
    EXPECT_EQ(l.Names(1), "B");
    EXPECT_EQ(l.ValueFromIndex(1), "x:y");
    EXPECT_EQ(l.IndexOfName("A"), 0);
    l.SetValues("d", "4");
    EXPECT_EQ(l[l.Count() - 1], "d:4");
    l.SetValues("A", "");
    EXPECT_EQ(l.IndexOfName("a"), -1);
    // Names are split when asked for, so changing the separator gives the same lines new meanings.
    // After the removal above "B:x:y" is at 0; having no "=" it does not count as an empty name,
    // and the search goes on to "=v" at 1.
    l.SetNameValueSeparator(u'=');
    EXPECT_EQ(l.IndexOfName(""), 1);   // "=v" has an empty name
    EXPECT_EQ(l.Values(""), "v");
    EXPECT_EQ(l.Values("C"), "3");
    TStringList cyr = listOf({"Град=София", "ИМЕ=Иван"});
    EXPECT_EQ(cyr.Values("град"), "София");
    EXPECT_EQ(cyr.Values("име"), "Иван");
    EXPECT_EQ(cyr.IndexOf("град=софия"), 0);
    cyr.SetCaseSensitive(true);
    EXPECT_EQ(cyr.Values("град"), "");
}

TEST(StringList, SortedDuplicatesAndFind)
{
    TStringList l;
    l.SetSorted(true);
    l.SetDuplicates(dupAccept);
    // The list becomes "a", three spellings of b at 1 to 3, and "c" at 4. That makes 4 the place
    // for "bb" and 5, the count, the place for "z".
    for (const char *s : {"b", "a", "B", "c", "b"}) l.Add(QString::fromUtf8(s));
    EXPECT_EQ(l.Count(), 5);
    int index = -1;
    EXPECT_TRUE(l.Find("b", index));
    EXPECT_EQ(index, 1);   // the first of the equal items
    EXPECT_EQ(l.IndexOf("B"), 1);
    EXPECT_FALSE(l.Find("bb", index));
    EXPECT_EQ(index, 4);   // where it would go
    EXPECT_FALSE(l.Find("0", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(l.Find("z", index));
    EXPECT_EQ(index, 5);
    // Compared without case, since the order among "b" and "B" is left open.
    for (int i = 1; i < l.Count(); ++i) EXPECT_LE(QString::compare(l[i - 1], l[i], Qt::CaseInsensitive), 0);

    TStringList ignore;
    ignore.SetSorted(true);
    EXPECT_EQ(ignore.Add("x"), 0);
    EXPECT_EQ(ignore.Add("a"), 0);
    EXPECT_EQ(ignore.Add("X"), 1);   // the existing item's index, nothing added
    EXPECT_EQ(ignore.ToStringList(), (QStringList{"a", "x"}));
    // Turning sorting off keeps the present order, and Add appends again: "0" goes to 2 although
    // it would sort first. IndexOf must still find it in the unordered list.
    ignore.SetSorted(false);
    ignore.Add("0");
    EXPECT_EQ(ignore.IndexOf("0"), 2);
    TStringList values;
    values.SetSorted(true);
    values.Add("k=1");
    EXPECT_THROW(values.SetValues("K", "2"), EStringListError);   // a value change rewrites a sorted line
    values.SetValues("j", "0");                                   // a new name is an Add
    EXPECT_EQ(values.ToStringList(), (QStringList{"j=0", "k=1"}));
    TStringList empty;
    EXPECT_FALSE(empty.Find("a", index));
    EXPECT_EQ(index, 0);
}

TEST(StringList, LineBreakAndBadIndexes)
{
    TStringList l = listOf({"a", "b"});
    l.SetLineBreak(QStringLiteral("|"));
    EXPECT_EQ(l.Text(), "a|b|");
    EXPECT_THROW(l.Get(-1), EStringListError);
    EXPECT_THROW(l.Put(2, "x"), EStringListError);
    EXPECT_THROW(l.Exchange(0, 2), EStringListError);
    EXPECT_THROW(l.Move(0, 5), EStringListError);
    EXPECT_THROW(l.Objects(7), EStringListError);
    // Reading a value by a bad index gives an empty text, while the calls above throw.
    EXPECT_EQ(l.ValueFromIndex(-1), "");
    EXPECT_EQ(l.ToStringList(), (QStringList{"a", "b"}));   // nothing changed by the failed calls
}

TEST(StringList, CopyMadeDuringAnUpdateStartsOutsideIt)
{
    TStringList l = listOf({"a"});
    l.BeginUpdate();
    // If the copy took over the open update, no EndUpdate would ever close it and its OnChange
    // would stay silent.
    TStringList copy(l);
    EXPECT_EQ(copy.UpdateCount(), 0);
    int changed = 0;
    copy.OnChange = [&](TObject *) { ++changed; };
    copy.Add("b");
    EXPECT_EQ(changed, 1);   // the copy's own changes are reported
    l.EndUpdate();
    EXPECT_EQ(l.UpdateCount(), 0);
}

}   // namespace
}
