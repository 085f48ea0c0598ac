// The probe documents of the document bases against the real application server (server rows: DocumentProbe/server;
// the items, cross-references and company setup are the demo's):
//
//   TfDocumentProbe      (FormID 49960) a document on TfBaseEditDocument over T_DocProbeHeader (number, partner's
//                        code, currency, total) and its lines T_DocProbeLine (item code through the item list's
//                        selector, description, quantity, price, lot). Its recalculation fails while `recalcFails`
//                        is set; `panelRefreshes` counts GetPanelDetails. Its line menu holds one command.
//   TfDocumentPanelProbe (FormID 49964) the same document on TfBaseEditDocumentPanel: it counts the refreshes of
//                        the header and line parts; pFloat owns the label lbLink, the form owns lbPlain on pFloat.
//   TfDocumentNoTotalProbe (FormID 49968) the document over a header query without TotalValue.
//
// DocumentProbeServerTest logs in and opens them (scripted UI, manual timer clock).
#pragma once

#include "base/formbases/BaseEditDocumentPanel.h"
#include "testkit/ScreenFixture.h"

class TLabel;

class TfDocumentProbe : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;
    bool DoRecalcDocument() override { return !recalcFails; }
    void GetPanelDetails() override { ++panelRefreshes; }
    bool recalcFails = false;
    int panelRefreshes = 0;
};

class TfDocumentNoTotalProbe : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;
};

class TfDocumentPanelProbe : public TfBaseEditDocumentPanel {
public:
    using TfBaseEditDocumentPanel::TfBaseEditDocumentPanel;
    void FormCreate(TObject *Sender) override;
    void GetPanelDetailsMaster() override { ++masterRefreshes; }
    void GetPanelDetailsDetail() override
    {
        TfBaseEditDocumentPanel::GetPanelDetailsDetail();
        ++detailRefreshes;
    }
    TLabel *lbLink = nullptr;
    TLabel *lbPlain = nullptr;
    int masterRefreshes = 0;
    int detailRefreshes = 0;
};

class DocumentProbeServerTest : public ScreenServerTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Logs the user in (company 1 unless told) and opens the document screen of the FormID on the header `id`
    // (all headers when empty); nullptr (and a failure) when it did not open.
    template <class T = TfDocumentProbe>
    T *open(int formId = 49960, const char *id = "DP-1", const char *user = "DEMO", const char *password = "demo")
    {
        login(user, password);
        if (HasFatalFailure()) return nullptr;
        return reopen<T>(formId, id);
    }
    template <class T = TfDocumentProbe> T *reopen(int formId = 49960, const char *id = "DP-1")
    {
        RequestForm(formId, {so_Normal}, headerFilter(id));
        T *screen = FindOpenScreen<T>();
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    static Variant headerFilter(const char *id);
    // Loads the nomenclatures package (its item list is the items' selector); unloaded at the end of the test.
    void loadItems();
    // What the database holds, read by a session of its own.
    QString stored(const QString &select);
    // The values of a field over all records of the dataset, "|"-joined.
    static QString column(TDataSet *ds, const char *field);
    static QString text(TDataSet *ds, const char *field);
    static void setText(TDataSet *ds, const char *field, const QString &value);

    std::unique_ptr<TTestClient> peek;
    int classCount = -1;
    bool packageLoaded = false;
};
