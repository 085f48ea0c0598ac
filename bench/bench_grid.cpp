// Cell colours of a base screen's grid: the screen's cell-colour handler runs for every cell drawn (the
// catalogue's line-colour rules, then the colours of changed records and read-only fields). Run: build with
// -DCORVAN_BENCH=ON, then bin/bench_grid. Figures are in bench/README.md ("Grid cell colours").
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/Base.h"
#include "platform/ui/DBGrids.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;

// A base screen whose rules are set from a catalogue text.
class TBenchScreen : public TfBase {
public:
    using TfBase::TfBase;
    void SetRules(const QString &xml, bool single)
    {
        LoadColorOptionsFromXML(prtColorOptions, xml);
        prtSingleColorApply = single;
    }
};

const char *const kRules =
    "<ColorOptions><DsIndex>"
    "<OptionsRow><FieldName>Blocked</FieldName><Operator>=</Operator><Value>1</Value><Type_Ind>0</Type_Ind>"
    "<Color>12632319</Color></OptionsRow>"
    "<OptionsRow><FieldName>Credit</FieldName><Operator>&gt;=</Operator><Value>&lt;#Field(Limit)#&gt;</Value>"
    "<Type_Ind>0</Type_Ind><Color>16772829</Color></OptionsRow>"
    "<OptionsRow><FieldName>Name</FieldName><Operator>LIKE</Operator><Value>ООД</Value><Type_Ind>1</Type_Ind>"
    "<Color>8388608</Color></OptionsRow>"
    "</DsIndex></ColorOptions>";

struct Screen {
    Screen()
    {
        screen = New<TBenchScreen>(nullptr);
        TRecFormRights &r = screen->pblFormRights;
        r.ReadRight = r.EditRight = r.InsertRight = r.DeleteRight = true;
        TIncClientDataSet *cds = screen->cdsMaster;
        cds->AddFieldDef("Id", TFieldType::ftInteger);
        cds->AddFieldDef("Name", TFieldType::ftWideString, 60);
        cds->AddFieldDef("Credit", TFieldType::ftFloat);
        cds->AddFieldDef("Limit", TFieldType::ftFloat);
        cds->AddFieldDef("Blocked", TFieldType::ftInteger);
        cds->CreateDataSet();
        const char16_t *kinds[] = {u"ООД", u"ЕООД", u"АД", u"ЕТ"};
        for (int i = 0; i < kRows; ++i) {
            cds->Append();
            cds->FieldByName("Id")->SetAsInteger(i);
            cds->FieldByName("Name")->SetAsString(QStringLiteral("Фирма %1 ").arg(i) +
                                                  QString::fromUtf16(kinds[i % 4]));
            cds->FieldByName("Credit")->SetAsFloat((i % 50) * 1000.0);
            if (i % 3) cds->FieldByName("Limit")->SetAsFloat(20000);
            cds->FieldByName("Blocked")->SetAsInteger(i % 17 == 0);
            cds->Post();
        }
        cds->MergeChangeLog();
        // A tenth of the records changed since.
        for (cds->First(); !cds->Eof(); cds->MoveBy(10)) {
            cds->Edit();
            cds->FieldByName("Credit")->SetAsFloat(cds->FieldByName("Credit")->AsFloat() + 1);
            cds->Post();
        }
        cds->FieldByName("Limit")->SetTag(2);   // read-only
        screen->SetRules(QString::fromUtf8(kRules), false);
        grid = new TwwDBGrid(screen);
        grid->SetParent(screen);
        grid->SetDataSource(screen->dsMaster);
        screen->HookGridEvents(grid);
        IniOptions.ApplyColorSettings = true;
    }
    ~Screen() { screen->Free(); }
    TBenchScreen *screen = nullptr;
    TwwDBGrid *grid = nullptr;
};

// Every cell of every row, as a renderer painting the whole grid does (one paint scope).
void BM_CellColours(benchmark::State &state)
{
    Screen s;
    const QList<TField *> fields = s.screen->cdsMaster->Fields();
    int coloured = 0;
    for (auto _ : state) {
        TwwDBGrid::TPaintScope paint(s.grid);
        coloured = 0;
        for (int row = 0; row < kRows; ++row)
            for (TField *f : fields) {
                TFont font;
                TBrush brush;
                s.grid->CalcRowCellColors(row, f, 0, false, &font, &brush);
                coloured += brush.Color != clWindow;
            }
        benchmark::DoNotOptimize(coloured);
    }
    state.counters["cells"] = double(kRows) * fields.size();
    state.counters["coloured"] = coloured;
    state.SetItemsProcessed(state.iterations() * kRows * fields.size());
}
BENCHMARK(BM_CellColours)->Unit(benchmark::kMillisecond);

// The rules switched off: the cost of the changed-record and read-only colours alone.
void BM_CellColoursWithoutRules(benchmark::State &state)
{
    Screen s;
    IniOptions.ApplyColorSettings = false;
    const QList<TField *> fields = s.screen->cdsMaster->Fields();
    for (auto _ : state) {
        TwwDBGrid::TPaintScope paint(s.grid);
        for (int row = 0; row < kRows; ++row)
            for (TField *f : fields) {
                TFont font;
                TBrush brush;
                s.grid->CalcRowCellColors(row, f, 0, false, &font, &brush);
                benchmark::DoNotOptimize(brush.Color);
            }
    }
    state.SetItemsProcessed(state.iterations() * kRows * fields.size());
}
BENCHMARK(BM_CellColoursWithoutRules)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
