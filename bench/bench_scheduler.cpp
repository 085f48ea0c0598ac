// The scheduler with a week, 20 resources and 2,000 events: laying out the columns and lanes (the model), painting
// the shown view (the Qt renderer, offscreen unless QT_QPA_PLATFORM says otherwise, e.g. xcb under Xvfb) and
// moving the period forward and back.
#include "platform/qt/QtUIService.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Scheduler.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kResources = 20;
constexpr int kEvents = 2000;

// A week of 20 resources, 2,000 events of 15 minutes to 3 hours between 07:00 and 19:00, many overlapping.
void fill(TScheduler *s)
{
    s->BeginUpdate();
    s->SetShownDate(EncodeDate(2024, 5, 15));
    s->SetViewKind(svWeek);
    for (int r = 0; r < kResources; ++r) s->AddResource(QString::number(r + 1), QStringLiteral("Ресурс %1").arg(r + 1));
    QList<TSchedulerEvent> events;
    unsigned seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int i = 0; i < kEvents; ++i) {
        TSchedulerEvent e;
        e.Id = QString::number(i + 1);
        e.Caption = QStringLiteral("Поръчка %1 - ремонт на автомобил").arg(i + 1);
        e.Start = EncodeDate(2024, 5, 13 + next(7)) + (7 * 60 + 15 * next(48)) / 1440.0;
        e.Finish = e.Start + (15 * (1 + next(12))) / 1440.0;
        e.ResourceId = QString::number(1 + next(kResources));
        events << e;
    }
    s->SetEvents(events);
    s->EndUpdate();
}

void BM_SchedulerLayout(benchmark::State &state)
{
    TScheduler s(nullptr);
    fill(&s);
    s.SetGrouping(TSchedulerGrouping(state.range(0)));
    int items = 0;
    for (auto _ : state) {
        items = 0;
        for (const TSchedulerColumn &c : s.Columns()) items += int(s.TimedEvents(c).size());
        benchmark::DoNotOptimize(items);
    }
    state.counters["events_laid_out"] = items;
}
BENCHMARK(BM_SchedulerLayout)->Arg(sgNone)->Arg(sgResource)->Arg(sgDate)->Unit(benchmark::kMillisecond);

struct TShown {
    TShown()
    {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 1600, 900);
        s = new TScheduler(form);
        s->SetParent(form);
        s->SetAlign(alClient);
        fill(s);
        form->Show();
        QApplication::processEvents();
        view = dynamic_cast<QAbstractScrollArea *>(TQtUIService::WidgetOf(s));
        // On a real display the window is mapped and exposed later (by the window manager): until then a repaint
        // paints nothing, so the runs wait for it (five seconds at most).
        QElapsedTimer waited;
        waited.start();
        while (view && !exposed() && waited.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    bool exposed() const
    {
        QWidget *top = view->window();
        return view->viewport()->isVisible() && top->windowHandle() && top->windowHandle()->isExposed();
    }
    ~TShown()
    {
        form->Free();
        QApplication::processEvents();
    }
    TForm *form;
    TScheduler *s;
    QAbstractScrollArea *view = nullptr;
};

void BM_SchedulerPaint(benchmark::State &state)
{
    TShown shown;
    if (!shown.view || !shown.exposed()) {
        state.SkipWithError("the scheduler has no view on the display");
        return;
    }
    shown.s->SetGrouping(TSchedulerGrouping(state.range(0)));
    for (auto _ : state) shown.view->viewport()->repaint();
}
BENCHMARK(BM_SchedulerPaint)->Arg(sgNone)->Arg(sgResource)->Unit(benchmark::kMillisecond);

void BM_SchedulerPeriodChange(benchmark::State &state)
{
    TShown shown;
    if (!shown.view || !shown.exposed()) {
        state.SkipWithError("the scheduler has no view on the display");
        return;
    }
    double step = 7;
    for (auto _ : state) {
        shown.s->SetShownDate(shown.s->ShownDate() + step);
        step = -step;
        shown.view->viewport()->repaint();
    }
}
BENCHMARK(BM_SchedulerPeriodChange)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TQtUIService ui;
    SetUIService(&ui);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetUIService(nullptr);
    return 0;
}
