// The job list (FormID 2582): the company's jobs with their customers and what their entries amount to, the job card
// (2583) as its card. The card button "Проект" opens the entries of the current job (2590) and its comments (1190).
#pragma once

#include "base/formbases/BaseBrowseDocument.h"
#include "job/OperataExport.h"

class OPERATA_API TfBrJobs : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrJobs() override;
};
