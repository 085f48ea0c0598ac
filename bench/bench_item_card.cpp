// The item card (FormID 401) over the real application server on loopback, as the user DEMO: one item with 10
// pictures of 640 x 480 (PNG, about 10 KB each) and an e-shop description of 200 KB of RTF (bold, italic and
// Cyrillic runs in paragraphs), opened through RequestForm until it is shown with its first picture decoded and
// its description in the embedded rich-text editor (ms per opening); then the same card saved after one word is
// typed into the description (the RTF and HTML written back, ms per save).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_item_card. Figures are in bench/README.md ("Items").
#include "BenchSize.h"
#include "nomenclatures/items/uEdArticle.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "base/forms/FormCatalogue.h"
#include "base/office/RtfFormatBar.h"
#include "base/office/urtfEditorSelector.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/report/RtfEditor.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/TestServer.h"

#include "BenchClient.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>

namespace {
constexpr int kPictures = 10;
constexpr int kDescriptionBytes = 200 * 1024;

template <class T> T *openScreen()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i))) return f;
    return nullptr;
}

// A picture with some structure (bands and a frame), so that it compresses as a photo-like PNG would not but a
// blank one would: about 10 KB.
QByteArray picture(int n)
{
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((n * 36) % 360, 120, 220));
    QPainter p(&img);
    for (int y = 0; y < 480; y += 12) p.fillRect(0, y, 640, 4, QColor::fromHsv((n * 36 + y) % 360, 200, 160));
    p.drawRect(10, 10, 620, 460);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// 200 KB of RTF in code page 1251: paragraphs of plain, bold and italic runs, Cyrillic written as \'hh escapes.
QByteArray description()
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    const QByteArray word("\\'ee\\'ef\\'e8\\'f1\\'e0\\'ed\\'e8\\'e5 ");   // "описание "
    for (int i = 0; rtf.size() < kDescriptionBytes; ++i) {
        rtf += "Item " + QByteArray::number(i) + ": ";
        rtf += "\\b " + word + "\\b0 " + word + "\\i " + word + "\\i0 " + word + word;
        rtf += "\\par\n";
    }
    return rtf + "}";
}

QString hex(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex());
}

const Variant &itemFilter()
{
    static const Variant f =
        FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(QStringLiteral("BENCH-1")));
    return f;
}

TfEdArticle *openCard()
{
    RequestForm(401, {so_Normal}, itemFilter());
    auto *card = openScreen<TfEdArticle>();
    if (!card || !card->Visible() || card->cdsMaster->RecordCount() != 1 || !card->PictureDecoded() ||
        !card->prveShopDescr || card->prveShopDescr->Get_Text().isEmpty())
        return nullptr;
    return card;
}

void closeCard(TfEdArticle *card)
{
    card->Close();
    Application()->ProcessMessages();
}

// From RequestForm until the card is shown with its pictures and its description.
void BM_OpenItemCardWith10PicturesAnd200KBDescription(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TfEdArticle *card = openCard();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!card) {
            state.SkipWithError("the card did not open with its pictures and description");
            break;
        }
        state.PauseTiming();
        state.counters["pictures"] = card->cdsPictures->RecordCount();
        closeCard(card);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenItemCardWith10PicturesAnd200KBDescription)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(10));

// One word typed into the description, then the card's save: the editor's RTF and HTML written back.
void BM_SaveItemCardAfterTypingIntoTheDescription(benchmark::State &state)
{
    TfEdArticle *card = openCard();
    if (!card) {
        state.SkipWithError("the card did not open");
        return;
    }
    TRtfEditorModel &m = card->prveShopDescr->reDescription->Model();
    for (auto _ : state) {
        state.PauseTiming();
        m.SetSelection(0, 0);
        m.InsertText(QStringLiteral("нов "));
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        card->acSaveExecute(card);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!card->pblSuccessSave) {
            state.SkipWithError("the save was refused");
            break;
        }
    }
    closeCard(card);
}
BENCHMARK(BM_SaveItemCardAfterTypingIntoTheDescription)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(10));
}   // namespace

int main(int argc, char **argv)
{
    // The editor lays its text out with fonts: a GUI application without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        // The item: the first cement's row under a code of its own, with the description.
        db.ExecScript(QStringLiteral("CREATE TEMP TABLE bench_item AS SELECT * FROM N_Item WHERE Comp_Id = '1' AND "
                                     "Id = 'A-1001';"
                                     "UPDATE bench_item SET Id = 'BENCH-1', RTFDescription = CAST(X'%1' AS TEXT);"
                                     "INSERT INTO N_Item SELECT * FROM bench_item; DROP TABLE bench_item;")
                          .arg(hex(description())));
        QStringList rows;
        for (int i = 0; i < kPictures; ++i)
            rows << QStringLiteral("('BPIC-%1', '1', 'BENCH-1', X'%2', %3, 'DEMO', '20240110')")
                        .arg(i)
                        .arg(hex(picture(i)))
                        .arg(i == 0 ? 1 : 0);
        db.ExecScript(QStringLiteral("INSERT INTO N_Item_Pictures (Id, Comp_Id, Item_Id, Picture, IsDefault, "
                                     "C_User_Id, C_datetime) VALUES %1;")
                          .arg(rows.join(QStringLiteral(", "))));
        work.Commit();
    }
    server.Start();

    TScriptedUIService ui;
    TBenchClient client(server.Port(), ui, "DEMO", "demo");
    if (!client.DM()) return 1;

    RunRegisteredBenchmarks(argc, argv);
    client.Close();
    server.Stop();
    return 0;
}
