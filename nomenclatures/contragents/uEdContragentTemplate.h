// A contragent template (FormID 413): named defaults for new contragents; the company setup names the one a new
// contragent takes. No behaviour beyond the edit base.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class LEXICOR_API TfEdContragentTemplate : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdContragentTemplate() override;
    // Esc on a template being written is the card's "Отказ": the question about the changes, then the card closes.
    void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift) override;
};
