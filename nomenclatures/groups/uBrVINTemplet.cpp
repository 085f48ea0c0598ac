/*
 * Keeps two fields of the VIN template grid in step with what is typed: change events hooked onto
 * the master dataset's fields recalculate InfoLevel and rewrite the VIN in its fixed form.
 */
#include "nomenclatures/groups/uBrVINTemplet.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

CORVAN_SCREEN(TfBrVINTemplet, R"~(
set self Caption="VIN шаблони" Width=820 Height=460
)~");

TfBrVINTemplet::~TfBrVINTemplet() = default;

void TfBrVINTemplet::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGrid::AttachDynamicEvents(DS);
    try {
        if (DS != cdsMaster) return;
        // A field the dataset lacks is skipped. Make_Id starts the calculation too, though it adds
        // nothing to the level.
        for (const char *name : {"Make_Id", "Model_Id", "Year", "Engine"})
            if (TField *f = DS->FindField(QString::fromLatin1(name)))
                f->OnChange = TFieldNotifyEvent([this](TField *s) { InfoLevelCalculation(s); });
        if (TField *f = DS->FindField(QStringLiteral("VIN")))
            f->OnChange = TFieldNotifyEvent([this](TField *s) { VINOnChange(s); });
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrVINTemplet.AttachDynamicEvents");
    }
}

void TfBrVINTemplet::InfoLevelCalculation(TField *)
{
    try {
        TDataSet *m = cdsMaster;
        // Fields can be written only in edit or insert state.
        if (m->State() != dsEdit && m->State() != dsInsert) m->Edit();
        auto filled = [&](const char *name) {
            TField *f = m->FindField(QString::fromLatin1(name));
            return f && !f->AsString().isEmpty();
        };
        // A model and an engine without a year give 1 + 4 + 2 = 7; all three give 8.
        int level = 1;
        if (filled("Model_Id")) level += 4;
        if (filled("Year")) level += 1;
        if (filled("Engine")) level += 2;
        m->FieldByName(QStringLiteral("InfoLevel"))->SetAsInteger(level);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrVINTemplet.InfoLevelCalculation");
    }
}

void TfBrVINTemplet::VINOnChange(TField *Sender)
{
    if (pblInFieldChange || !Sender) return;
    // Writing the VIN below fires this event again; the flag stops that second entry, and TReset
    // clears it on every exit, an exception included.
    pblInFieldChange = true;
    struct TReset {
        bool &flag;
        ~TReset() { flag = false; }
    } reset{pblInFieldChange};
    QString source = Sender->AsString();
    if (source.trimmed().isEmpty()) {
        TField *key = cdsMaster->FindField(QStringLiteral("BrandKey"));
        source = key && !key->AsString().isEmpty() ? key->AsString() : QString();
    }
    source.replace(QLatin1Char(' '), QLatin1Char('_'));
    // Longer text is cut to 17: "AB 12" becomes "AB_12" and twelve "_", and a blank VIN without a
    // brand key becomes 17 of them.
    source = source.leftJustified(17, QLatin1Char('_'), true);
    Sender->SetAsString(source);
}
