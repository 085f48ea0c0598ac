// The probe cards of the single-record and master-detail bases against the real application server (their server
// rows: MasterDetailProbe/server, over the edit probe's records of EditProbe/server):
//
//   TfMasterProbe       (FormID 49934) a card over T_EditProbe on TfBaseEditMaster: code, name, amount and a
//                       memo on the first page, a plain combo box below them, the document number on a second page.
//   TfMasterDetailProbe (FormID 49930) a card with lines on TfBaseEditMasterDetail: the master's code, name and
//                       amount, and its lines (T_MasterDetailProbeLine: line number, note, quantity, price and a
//                       check-box field) in dbgDetail; a button moves the master to its next record. The sales role
//                       adds and edits lines and deletes none.
//   TfMasterDetPagesProbe (FormID 49936) the same card on TfBaseEditMasterDetPages: its lines on the information
//                       page; the same rights.
//
// MasterProbeServerTest logs in and opens them (scripted UI); the renderer tests swap in the Qt UI service.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "base/forms/BaseEditMasterDetPages.h"
#include "base/forms/BaseEditMasterDetail.h"
#include "testkit/ScreenFixture.h"

class TButton;
class TComboBox;

class TfMasterProbe : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    CORVAN_DECLARED(TComboBox, cbKind);
};

class TfMasterDetailProbe : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    CORVAN_DECLARED(TButton, btnNext);
    virtual void btnNextClick(TObject *Sender);
};

class TfMasterDetPagesProbe : public TfBaseEditMasterDetPages {
public:
    using TfBaseEditMasterDetPages::TfBaseEditMasterDetPages;
};

class MasterProbeServerTest : public ScreenServerTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Logs the user in and opens the card of the FormID (all records, or those of the filter); nullptr (and a
    // failure) when it did not open.
    template <class T>
    T *open(int formId, const char *user = "DEMO", const char *password = "demo",
            const Variant &filter = Variant::Null())
    {
        login(user, password);
        if (HasFatalFailure()) return nullptr;
        RequestForm(formId, {so_Normal}, filter);
        T *screen = FindOpenScreen<T>();
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    TfMasterDetailProbe *openDocument(const char *user = "DEMO", const char *password = "demo",
                                      const Variant &filter = Variant::Null())
    {
        return open<TfMasterDetailProbe>(49930, user, password, filter);
    }
    // What the database holds, read by a session of its own.
    QString stored(const QString &select);
    // The values of a field over all records of the dataset, "|"-joined.
    static QString column(TDataSet *ds, const char *field);
    static void setText(TDataSet *ds, const char *field, const QString &value);
    static void closeNow(TCustomForm *f);

    std::unique_ptr<TTestClient> peek;
    int classCount = -1;
};
