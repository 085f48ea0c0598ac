// Run-time library hot paths: variant copies, comparisons and text, number and date formatting, number
// reading, name=value lookups in a string list.
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <benchmark/benchmark.h>

namespace {

// The copy is made and destroyed inside the loop body, so its destructor counts in the time as
// well.
void BM_VariantCopyInteger(benchmark::State &state)
{
    const Variant src(123456);
    for (auto _ : state) {
        Variant copy(src);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_VariantCopyInteger);

void BM_VariantCopyString(benchmark::State &state)
{
    const Variant src(QStringLiteral("Стойност на полето"));
    for (auto _ : state) {
        Variant copy(src);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_VariantCopyString);

void BM_VariantAssignMixed(benchmark::State &state)
{
    const Variant values[] = {Variant(1), Variant(QStringLiteral("текст")), Variant(2.5), Variant::Null()};
    Variant target;
    // The index is masked, so i = 5 picks values[1]. This needs exactly four values, and it makes
    // each assignment replace a value of another kind: integer, text, double, Null and round
    // again.
    size_t i = 0;
    for (auto _ : state) {
        target = values[i++ & 3];
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_VariantAssignMixed);

void BM_VariantCompareIntDouble(benchmark::State &state)
{
    const Variant a(42), b(42.0);
    for (auto _ : state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_VariantCompareIntDouble);

void BM_VariantCompareStrings(benchmark::State &state)
{
    // Equal texts are the longest case, as no early difference can end the comparison.
    const Variant a(QStringLiteral("Петров Иван")), b(QStringLiteral("Петров Иван"));
    for (auto _ : state) benchmark::DoNotOptimize(VarCompareValue(a, b));
}
BENCHMARK(BM_VariantCompareStrings);

void BM_VariantCompareTextToNumber(benchmark::State &state)
{
    const Variant a(QStringLiteral("1234.5")), b(1234.5);
    for (auto _ : state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_VariantCompareTextToNumber);

void BM_VariantToStringInteger(benchmark::State &state)
{
    const Variant v(1234567);
    for (auto _ : state) benchmark::DoNotOptimize(v.ToString());
}
BENCHMARK(BM_VariantToStringInteger);

void BM_VariantToStringDouble(benchmark::State &state)
{
    const Variant v(1234.5678);
    for (auto _ : state) benchmark::DoNotOptimize(v.ToString());
}
BENCHMARK(BM_VariantToStringDouble);

void BM_FloatToStr(benchmark::State &state)
{
    // The value moves on each pass (0.1, 1.47, 2.84), so the same number is not formatted over and
    // over. The addition is timed too.
    double v = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStr(v));
        v += 1.37;
    }
}
BENCHMARK(BM_FloatToStr);

void BM_StrToFloat(benchmark::State &state)
{
    const QString texts[] = {QStringLiteral("1234.5678"), QStringLiteral(" -0.001 "), QStringLiteral("1.5E10"),
                             QStringLiteral("42")};
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(StrToFloat(texts[i++ & 3]));
}
BENCHMARK(BM_StrToFloat);

void BM_FormatFloatMoney(benchmark::State &state)
{
    // The second section of the mask is for negative numbers. Starting at -5000.125 and stepping
    // by 3.7, the first 1352 passes go through it and the later ones through the first section.
    const QString mask = QStringLiteral("#,##0.00;(#,##0.00)");
    double v = -5000.125;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(mask, v));
        v += 3.7;
    }
}
BENCHMARK(BM_FormatFloatMoney);

void BM_FormatDateTime(benchmark::State &state)
{
    const QString fmt = QStringLiteral("dd.mm.yyyy hh:nn:ss");
    // The fraction is the time of day: 0.37 adds 8 h 52 min 48 s, so time and date both change. In
    // the mask minutes are nn, because mm is the month.
    double dt = 45351.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatDateTime(fmt, dt));
        dt += 0.37;
    }
}
BENCHMARK(BM_FormatDateTime);

void BM_StrToDate(benchmark::State &state)
{
    // A leap day, valid only because 2024 is a leap year.
    const QString text = QStringLiteral("29.02.2024");
    for (auto _ : state) benchmark::DoNotOptimize(StrToDate(text));
}
BENCHMARK(BM_StrToDate);

void BM_Format(benchmark::State &state)
{
    const QString fmt = QStringLiteral("%s: %d бр. по %.2f");
    // The arguments are built once outside the loop and must match the specifiers in order: text,
    // integer, float.
    const TVariantArray args{Variant(QStringLiteral("Артикул")), Variant(12), Variant(3.456)};
    for (auto _ : state) benchmark::DoNotOptimize(Format(fmt, args));
}
BENCHMARK(BM_Format);

void BM_Trim(benchmark::State &state)
{
    const QString padded = QStringLiteral("  Име на клиента  "), clean = QStringLiteral("Име на клиента");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Trim(padded));
        benchmark::DoNotOptimize(Trim(clean));
    }
}
BENCHMARK(BM_Trim);

void BM_Copy(benchmark::State &state)
{
    const QString s = QStringLiteral("0123456789абвгдежзий");
    for (auto _ : state) benchmark::DoNotOptimize(Copy(s, 5, 10));
}
BENCHMARK(BM_Copy);

// Values() of the last name in a list of state.range(0) name=value lines: a linear scan of the names.
void BM_StringListValues(benchmark::State &state)
{
    TStringList l;
    const int n = int(state.range(0));
    // arg() replaces both %1 marks, so i = 7 gives "Параметър7=стойност 7". The name looked up
    // starts with a small letter, so it can match only when case is ignored.
    for (int i = 0; i < n; ++i) l.Add(QStringLiteral("Параметър%1=стойност %1").arg(i));
    const QString last = QStringLiteral("параметър%1").arg(n - 1);
    for (auto _ : state) benchmark::DoNotOptimize(l.Values(last));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StringListValues)->Arg(10)->Arg(1000);

void BM_SortedStringListIndexOf(benchmark::State &state)
{
    TStringList l;
    l.SetSorted(true);
    // 10007 is prime, so the 10000 codes are distinct and arrive out of order: 0, 7919, 5831 and
    // so on. Code 5003 is among them, and the key differs from it only in case.
    for (int i = 0; i < 10000; ++i) l.Add(QStringLiteral("код%1").arg(i * 7919 % 10007));
    const QString key = QStringLiteral("КОД5003");
    for (auto _ : state) benchmark::DoNotOptimize(l.IndexOf(key));
}
BENCHMARK(BM_SortedStringListIndexOf);

}   // namespace

// No Qt application object exists while these run, so a benchmark added here can't rely on one.
BENCHMARK_MAIN();
